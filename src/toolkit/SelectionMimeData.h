#pragma once

#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QTextDocument>

// The text of a selection in a text box, made only when another program or control asks for
// it: making it on every change of the selection would copy a long history whole each time.
//
// It reads the selection from the box's text until a change reaches it; the box keeps the
// part the change is about to alter first, so that what is pasted is the text at the copy.
class SelectionMimeData : public QMimeData {
public:
    SelectionMimeData(QTextDocument& Text, int From, int To);

    // Keeps what the selection holds from Position on, before a change there.
    void KeepFrom(int Position);

    QStringList formats() const override;
    bool hasFormat(const QString& MimeType) const override;

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType Type) const override;

private:
    QPointer<QTextDocument> text;
    int from;
    // The selection's text is the box's text from `from` to `to`, then `kept`.
    int to;
    QString kept;
};
