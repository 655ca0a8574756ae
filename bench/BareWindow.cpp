#include "BareWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>

namespace {

const QSize OuterSize(575, 440);

QLineEdit* CodeField(QWidget* Window, const QRect& Bounds, const QString& Text) {
    auto* field = new QLineEdit(Text, Window);
    field->setGeometry(Bounds);
    QPalette colours = field->palette();
    colours.setColor(QPalette::Base, Qt::green);
    field->setPalette(colours);
    return field;
}

QLabel* Label(QWidget* Window, const QPoint& Place, const QString& Text) {
    auto* label = new QLabel(Text, Window);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->move(Place);
    // Zelmo's labels take the size of their text.
    label->adjustSize();
    return label;
}

QPushButton* Button(QWidget* Window, const QRect& Bounds, const QString& Caption) {
    auto* button = new QPushButton(Caption, Window);
    button->setGeometry(Bounds);
    // A click leaves the keyboard focus where it was, so typing grades can go on.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

BareWindow::BareWindow() {
    const QString designed = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::hasFamily(designed) ? QFont(designed) : QFont();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setWindowTitle(QStringLiteral("BareWindow"));
    move(197, 116);
    ApplyOuterSize();

    Label(this, {72, 24}, QStringLiteral("Zelmo- Case study from zelmo.example"));
    Label(this, {48, 328}, QStringLiteral(" "));
    Label(this, {40, 288}, QStringLiteral("1 okay for a, 2 for b, 3 for c, etc."));
    CodeField(this, {80, 56, 120, 21}, QStringLiteral("tk"));
    CodeField(this, {80, 106, 120, 21}, QStringLiteral("f01"));
    CodeField(this, {80, 155, 120, 21}, QStringLiteral("01"));
    CodeField(this, {80, 205, 120, 21}, QStringLiteral("a"));
    sequence = CodeField(this, {80, 254, 120, 21}, QStringLiteral("001"));
    grade = new QLineEdit(this);
    grade->setGeometry(80, 304, 120, 21);
    history = new QPlainTextEdit(this);
    history->setGeometry(224, 56, 289, 313);
    history->setLineWrapMode(QPlainTextEdit::NoWrap);
    history->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    history->setFocusPolicy(Qt::ClickFocus);
    save = Button(this, {368, 16, 75, 25}, QStringLiteral("&Save"));
    save->setEnabled(false);
    QPushButton* quit = Button(this, {464, 16, 75, 25}, QStringLiteral("&Quit"));
    QPushButton* remove = Button(this, {96, 352, 91, 25}, QStringLiteral("&Remove Last"));
    grade->setFocus();

    connect(grade, &QLineEdit::textChanged, this, &BareWindow::CommitGrade);
    connect(remove, &QPushButton::clicked, this, &BareWindow::DropLastRecord);
    connect(save, &QPushButton::clicked, this, &BareWindow::SaveHistory);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

int BareWindow::Records() const {
    // An empty document still holds one block, so blockCount() alone would report one record.
    return history->document()->isEmpty() ? 0 : history->document()->blockCount();
}

void BareWindow::AddRecord(const QString& Record) {
    history->appendPlainText(Record);
    ShowTheEnd();
}

// The last line goes with the line break before it.
void BareWindow::DropLastRecord() {
    const QTextBlock last = history->document()->lastBlock();
    QTextCursor cursor(history->document());
    // In "ab\ncd" the last block starts at 3, so the selection starts at 2, just before the line
    // break. A lone first line has no break before it and is selected from its own start; an empty
    // document leaves nothing to remove.
    cursor.setPosition(last.previous().isValid() ? last.position() - 1 : last.position());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    ShowTheEnd();
}

// As Zelmo's list does after each change, the caret goes to the end and the view follows it:
// Qt's append alone scrolls only a view already at the end, and leaves any selection standing.
void BareWindow::ShowTheEnd() {
    history->moveCursor(QTextCursor::End);
    history->ensureCursorVisible();
}

// As in Zelmo, the sequence field is left empty after 999, and a grade commits nothing until a
// new number is typed there.
void BareWindow::CommitGrade(const QString& Grade) {
    if (Grade.isEmpty() || sequence->text().size() != 3) {
        return;
    }
    AddRecord(QStringLiteral("tkf0101a") + sequence->text() + Grade);
    save->setEnabled(true);
    grade->clear();
    const int next = sequence->text().toInt() + 1;
    sequence->setText(next > 999 ? QString() : QString::asprintf("%03d", next));
}

// The dialog offers the file saved last and stands where Zelmo's does, clear of the windows
// beside it. Zelmo's does not ask before replacing a file either.
void BareWindow::SaveHistory() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!savedPath.isEmpty()) {
        dialog.selectFile(savedPath);
    }
    dialog.resize(dialog.sizeHint());
    const QRect desktop = screen()->geometry();
    dialog.move(desktop.left() + (desktop.width() - dialog.width()) / 2,
                desktop.top() + (desktop.height() - dialog.height()) / 3);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    savedPath = dialog.selectedFiles().constFirst();
    // As Zelmo does, a file nobody may write to is not replaced, not even by root.
    const QFileInfo target(savedPath);
    const bool writable =
        !target.exists() ||
        (target.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    QSaveFile file(savedPath);
    if (!writable || !file.open(QIODevice::WriteOnly)) {
        QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                              QStringLiteral("Cannot create file %1.").arg(savedPath));
        return;
    }
    // Every line ends with CR LF, the last one too.
    QString text = history->toPlainText();
    if (!text.isEmpty()) {
        text += u'\n';
    }
    file.write(text.replace(u'\n', QStringLiteral("\r\n")).toLatin1());
    if (file.commit()) {
        save->setEnabled(false);
    }
}

void BareWindow::closeEvent(QCloseEvent* Event) {
    if (!save->isEnabled()) {
        Event->accept();
        return;
    }
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("Confirm"),
        QStringLiteral("Performance history has changed.\nDo you want to save the newer data?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        SaveHistory();
    }
    // After Yes the window closes only if the save went through; a cancelled dialog or a failed
    // write keeps it open, as Cancel does.
    Event->setAccepted(answer == QMessageBox::No || !save->isEnabled());
}

// The frame's size is known only once the window manager has framed the window.
bool BareWindow::event(QEvent* Event) {
    // Comparing with the margins last applied keeps later moves from resizing the window again.
    if ((Event->type() == QEvent::Move || Event->type() == QEvent::Show) && windowHandle() &&
        windowHandle()->frameMargins() != appliedFrame) {
        ApplyOuterSize();
    }
    return QWidget::event(Event);
}

void BareWindow::ApplyOuterSize() {
    // With margins of 4 at the left, right and bottom and 30 at the top, the inner size becomes
    // 567 by 406.
    appliedFrame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(OuterSize.width() - appliedFrame.left() - appliedFrame.right(),
           OuterSize.height() - appliedFrame.top() - appliedFrame.bottom());
}
