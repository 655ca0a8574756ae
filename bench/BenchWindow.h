#pragma once

#include <QString>

class QWidget;

// A window with a grade field, a history list, a Save and a Remove Last button.
class BenchWindow {
public:
    virtual ~BenchWindow() = default;

    virtual QWidget* Window() = 0;
    virtual QWidget* GradeField() = 0;
    virtual QWidget* RemoveButton() = 0;
    virtual QWidget* SaveButton() = 0;
    virtual QWidget* HistoryList() = 0;
    virtual int Records() const = 0;
    virtual void AddRecord(const QString& Record) = 0;
    virtual void DropLastRecord() = 0;
    virtual void RestartSequence() = 0;
    // As a grade key leaves it: there are records to save.
    virtual void EnableSave() = 0;
    virtual bool SaveEnabled() const = 0;
    // What the program does once the window has first been drawn and it waits for input.
    virtual void AfterFirstFrame() {}

    // Shown at a place of its own, so that no other benchmark window covers it.
    void Show(int Column, int Row);
    void Activate();
    void FillTo(int Size);
    // The same records pasted into the list at once, with Ctrl+V's own path; the text ends
    // with a line break where the window's own records leave one.
    void PasteRecords(int Size, bool EndsWithLineBreak);
    // Handles what is still posted, paints what is dirty and waits for it to reach the screen.
    void ShowChanges();
};

// The record the n-th commit of a session would leave: the code, the sequence number, a grade.
QString RecordText(int Index);
