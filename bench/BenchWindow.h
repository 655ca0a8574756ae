#pragma once

#include <QString>

class QWidget;

// A window with a grade field, a history list and a Remove Last button, driven by real key
// events and mouse clicks and timed until the screen shows their effects.
class BenchWindow {
public:
    virtual ~BenchWindow() = default;

    virtual QWidget* Window() = 0;
    virtual QWidget* GradeField() = 0;
    virtual QWidget* RemoveButton() = 0;
    virtual int Records() const = 0;
    virtual void AddRecord(const QString& Record) = 0;
    virtual void DropLastRecord() = 0;
    virtual void RestartSequence() = 0;

    // Shown at a place of its own, so that no other benchmark window covers it.
    void Show(int Column, int Row);
    void Activate();
    void FillTo(int Size);

    // Microseconds of one grade key, from the key press to its paint reaching the screen.
    double TimeGradeKey();
    // Microseconds of one click of Remove Last, painting included; the history keeps its size.
    double TimeRemoveLast();

private:
    void ShowChanges();

    int keysSinceRestart = 0;
};

// The record the n-th commit of a session would leave: the code, the sequence number, a grade.
QString RecordText(int Index);
