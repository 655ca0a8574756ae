#pragma once

#include "BenchWindow.h"

#include "toolkit/Widgets.h"
#include "toolkit/widgets/DialogBoxes.h"
#include "ui/Zelmou1.h"

#include <string>

// Zelmo's own window, driven through its real widgets.
class ZelmoSubject : public BenchWindow {
public:
    QWidget* Window() override { return WindowOf(form); }
    QWidget* GradeField() override { return WidgetOf(*form.Edit6); }
    QWidget* RemoveButton() override { return WidgetOf(*form.buRemove); }
    QWidget* SaveButton() override { return WidgetOf(*form.buSave); }
    QWidget* HistoryList() override { return WidgetOf(*form.Memo1); }
    int Records() const override { return form.Memo1->Lines->Count(); }
    void AddRecord(const QString& Record) override { form.Memo1->Lines->Add(Record.toStdString()); }
    void DropLastRecord() override { form.Memo1->Lines->Delete(Records() - 1); }
    void RestartSequence() override { form.Edit5->SetText("001"); }
    void EnableSave() override { form.buSave->SetEnabled(true); }
    bool SaveEnabled() const override { return form.buSave->Enabled(); }
    // As the application does on its first wait for input, with this window active.
    void AfterFirstFrame() override { PrepareSaveDialog(); }

    void SaveTo(const QString& Path) const { form.Memo1->Lines->SaveToFile(Path.toStdString()); }
    std::string Text() const { return form.Memo1->Lines->Text(); }

private:
    TZelmof1 form;
};
