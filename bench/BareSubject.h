/*
 * Forwards the benchmark's window interface to an owned BareWindow, so shared code can drive it.
 */
#pragma once

#include "BareWindow.h"
#include "BenchWindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// The bare Qt window, driven as Zelmo's is.
class BareSubject : public BenchWindow {
public:
    QWidget* Window() override { return &window; }
    // Converting to QWidget* needs QLineEdit's full definition; BareWindow.h only declares it.
    QWidget* GradeField() override { return window.GradeField(); }
    QWidget* HistoryList() override { return window.HistoryList(); }
    int Records() const override { return window.Records(); }
    void AddRecord(const QString& Record) override { window.AddRecord(Record); }

private:
    // The widget pointers handed out above die with it.
    BareWindow window;
};
