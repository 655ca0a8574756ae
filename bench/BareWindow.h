#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Zelmo's window rebuilt from plain Qt widgets: the same labels, fields, list and buttons in the
// same places, in the same font and colours. A grade typed into the grade field adds a line to
// the history, empties the field and shows the next sequence number; Remove Last removes the
// last line; after either the list shows its end, the caret there. Save asks for a file in Qt's
// file dialog and writes the list's text there, or says in a box that it cannot; closing with
// records unsaved asks whether to save them. As with Zelmo's window, its size is the outer size,
// the window manager's frame included.
class BareWindow : public QWidget {
public:
    BareWindow();

    QLineEdit* GradeField() const { return grade; }
    QPlainTextEdit* HistoryList() const { return history; }
    int Records() const;
    void AddRecord(const QString& Record);

protected:
    bool event(QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void CommitGrade(const QString& Grade);
    void DropLastRecord();
    void ShowTheEnd();
    void SaveHistory();
    void ApplyOuterSize();

    QLineEdit* sequence;
    QLineEdit* grade;
    QPlainTextEdit* history;
    QPushButton* save;
    QString savedPath;
    QMargins appliedFrame;
};
