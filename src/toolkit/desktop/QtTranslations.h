#pragma once

#include <memory>

class QLocale;
class QTranslator;

// Qt's own texts (the file dialog, the edit boxes' context menus) in the language of Locale, from
// Qt's translations where they are installed; null where there are none for it. The program's
// own texts never go through them. Destroying the translator takes it out again.
std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale& Locale);
