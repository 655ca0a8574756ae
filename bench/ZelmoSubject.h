/*
 * Adapts the real form to the BenchWindow interface, so a benchmark can reach the grade field and
 * the record list without knowing the form.
 */
#pragma once

#include "BenchWindow.h"

#include "toolkit/Widgets.h"
#include "ui/Zelmou1.h"

#include <string>

// Zelmo's own window, driven through its real widgets.
class ZelmoSubject : public BenchWindow {
public:
    QWidget* Window() override { return WindowOf(form); }
    QWidget* GradeField() override { return WidgetOf(*form.Edit6); }
    QWidget* HistoryList() override { return WidgetOf(*form.Memo1); }
    int Records() const override { return form.Memo1->Lines->Count(); }
    // Goes straight to the memo, bypassing Edit6Change with its field checks and its sequence
    // increment.
    void AddRecord(const QString& Record) override { form.Memo1->Lines->Add(Record.toStdString()); }

    void SaveTo(const QString& Path) const { form.Memo1->Lines->SaveToFile(Path.toStdString()); }
    std::string Text() const { return form.Memo1->Lines->Text(); }

private:
    TZelmof1 form;
};
