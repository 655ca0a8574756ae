/*
 * Adapts BareWindow to the BenchWindow interface, so that the benchmark drives it with the same
 * calls as its other subject. Each override hands the call on to the one window held by value,
 * which lives exactly as long as this object; the widget pointers given out belong to that window.
 */
#pragma once

#include "BareWindow.h"
#include "BenchWindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The bare Qt window, driven as Zelmo's is.
class BareSubject : public BenchWindow {
public:
    QWidget* Window() override { return &window; }
    QWidget* GradeField() override { return window.GradeField(); }
    QWidget* RemoveButton() override { return window.RemoveButton(); }
    QWidget* SaveButton() override { return window.SaveButton(); }
    QWidget* HistoryList() override { return window.HistoryList(); }
    int Records() const override { return window.Records(); }
    void AddRecord(const QString& Record) override { window.AddRecord(Record); }
    void DropLastRecord() override { window.DropLastRecord(); }
    void RestartSequence() override { window.RestartSequence(); }
    void EnableSave() override { window.SaveButton()->setEnabled(true); }
    bool SaveEnabled() const override { return window.SaveButton()->isEnabled(); }

private:
    BareWindow window;
};
