#pragma once

#include <QString>

class QWidget;

// A window with a grade field, a history list, a Save and a Remove Last button.
class BenchWindow {
public:
    virtual ~BenchWindow() = default;

    virtual QWidget* Window() = 0;
    virtual QWidget* GradeField() = 0;
    virtual QWidget* HistoryList() = 0;
    virtual int Records() const = 0;
    virtual void AddRecord(const QString& Record) = 0;

    // Shown at a place of its own, so that no other benchmark window covers it.
    void Show(int Column, int Row);
    void Activate();
    void FillTo(int Size);
    // Handles what is still posted, paints what is dirty and waits for it to reach the screen.
    void ShowChanges();
};

// The record the n-th commit of a session would leave: the code, the sequence number, a grade.
QString RecordText(int Index);
