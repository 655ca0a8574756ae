#include "toolkit/Journals.h"

#include "toolkit/Buttons.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Edits.h"
#include "toolkit/Memos.h"
#include "toolkit/Widgets.h"
#include "toolkit/files/Journal.h"
#include "toolkit/widgets/Ansi.h"
#include "toolkit/widgets/FirstFrame.h"
#include "toolkit/widgets/MemoWidget.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <future>

namespace {

QTextDocument& DocumentOf(const TMemo& Memo) {
    return *static_cast<QPlainTextEdit*>(WidgetOf(Memo))->document();
}

int ListLength(const QTextDocument& Document) {
    return Document.characterCount() - 1;
}

// Input that may change the text, and the repaint that shows a change.
bool EndsAPieceOfInput(const QEvent& Event) {
    switch (Event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::Wheel:
    case QEvent::Close:
    case QEvent::UpdateRequest:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

// Counted, not split: splitting a million records into lines held the offer back by 60 ms.
int RecordCount(const QString& List) {
    const bool lastLineEmpty = List.isEmpty() || List.endsWith(QChar::ParagraphSeparator);
    return static_cast<int>(List.count(QChar::ParagraphSeparator) + 1) - (lastLineEmpty ? 1 : 0);
}

std::string OfferText(const JournalState& State) {
    const QDateTime ended = QDateTime::fromMSecsSinceEpoch(State.ChangedAt).toLocalTime();
    const int records = RecordCount(State.List);
    return QStringLiteral("Zelmo ended on %1 at %2 with %3 %4 not saved.\nRestore them?")
        .arg(ended.toString(QStringLiteral("yyyy-MM-dd")), ended.toString(QStringLiteral("HH:mm")))
        .arg(records)
        .arg(records == 1 ? QStringLiteral("record") : QStringLiteral("records"))
        .toStdString();
}

} // namespace

// Follows the list, the fields and the Save button's state into the journal.
class JournalWatch : public QObject {
public:
    JournalWatch(QWidget& Window, TMemo& List, std::vector<TEdit*> Fields, TButton& Unsaved)
        : window(Window)
        , list(List)
        , fields(std::move(Fields))
        , unsaved(Unsaved)
        , journal([this] { return State(); })
        // Read while the window is made and drawn: a million records typed one by one took
        // about 100 ms to read back.
        , leftOvers(std::async(std::launch::async, TakeLeftOverJournals)) {
        QTextDocument& document = DocumentOf(list);
        listLength = ListLength(document);
        connect(&document, &QTextDocument::contentsChange, this,
                [this](int Position, int Removed, int Added) {
                    ListChanged(Position, Removed, Added);
                });
        for (std::size_t index = 0; index < fields.size(); ++index) {
            auto* edit = static_cast<QLineEdit*>(WidgetOf(*fields[index]));
            connect(edit, &QLineEdit::textChanged, this, [this, index](const QString& Text) {
                journal.FieldChanged(static_cast<int>(index), Text);
            });
        }
        // Sees every event: the changes of one piece of input go to the journal together, before
        // the next input and before the frame that shows them.
        QCoreApplication::instance()->installEventFilter(this);
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                    [this] { journal.Flush(); });
        }
        if (unsaved.Enabled()) {
            StartJournal();
        } else {
            journal.PrepareBase();
        }
    }

    void Discard() { journal.Discard(); }

    // Asks about each journal left over, newest first, until one is restored.
    void OfferLeftOver() {
        for (const LeftOverJournal& leftOver : leftOvers.get()) {
            switch (ConfirmYesNo(OfferText(leftOver.State), 200, 200)) {
            case mrYes:
                Restore(leftOver.State);
                leftOver.Remove();
                return;
            case mrNo:
                leftOver.Remove();
                break;
            case mrCancel:
                // Closed unanswered: kept for the next start.
                return;
            }
        }
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (EndsAPieceOfInput(*Event)) {
            journal.Flush();
        }
        if (Watched == &window && Event->type() == QEvent::Show && !offered) {
            // Asked once, when the window is there to be seen behind the question.
            offered = true;
            AfterFirstFrame(window, [this] { OfferLeftOver(); });
        } else if (Watched == WidgetOf(unsaved) && Event->type() == QEvent::EnabledChange) {
            if (!unsaved.Enabled()) {
                journal.Discard();
                journal.PrepareBase();
            } else if (!journal.Started()) {
                StartJournal();
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    JournalState State() const {
        JournalState state;
        state.List = DocumentOf(list).toRawText();
        for (const TEdit* field : fields) {
            state.Fields << FromAnsi(field->Text());
        }
        return state;
    }

    void ListChanged(int Position, int Removed, int Added) {
        const QTextDocument& document = DocumentOf(list);
        const int before = listLength;
        listLength = ListLength(document);
        if (!journal.TakesChanges()) {
            return;
        }
        // The document may count the end of the text it never changes among the removed and
        // added characters.
        Removed = std::min(Removed, before - Position);
        Added = std::min(Added, listLength - Position);
        if (Position < 0 || Removed < 0 || Added < 0 || before - Removed + Added != listLength) {
            if (journal.Started()) {
                StartJournal();
            } else {
                journal.PrepareBase();
            }
            return;
        }
        QTextCursor added(const_cast<QTextDocument*>(&document));
        added.setPosition(Position);
        added.setPosition(Position + Added, QTextCursor::KeepAnchor);
        journal.ListChanged(Position, Removed, added.selectedText());
    }

    void Restore(const JournalState& State) {
        for (std::size_t index = 0; index < fields.size(); ++index) {
            if (index < static_cast<std::size_t>(State.Fields.size())) {
                fields[index]->SetText(ToAnsi(State.Fields[static_cast<qsizetype>(index)]));
            }
        }
        static_cast<MemoWidget*>(WidgetOf(list))->ChangeByProgram(0, [&](QTextCursor& Cursor) {
            Cursor.select(QTextCursor::Document);
            Cursor.insertText(State.List);
        });
        unsaved.SetEnabled(true);
        // The journal being restored goes next: this one must be on the disk first.
        journal.Flush();
        journal.SyncNow();
    }

    // This instance's own journal, once the look for left-over ones is done: that look takes
    // any journal it can lock, one being made included.
    void StartJournal() {
        if (leftOvers.valid()) {
            leftOvers.wait();
        }
        journal.Start();
    }

    QWidget& window;
    TMemo& list;
    std::vector<TEdit*> fields;
    TButton& unsaved;
    int listLength = 0;
    bool offered = false;
    RecoveryJournal journal;
    std::future<std::vector<LeftOverJournal>> leftOvers;
};

TRecoveryJournal::TRecoveryJournal(TForm& Owner)
    : owner(Owner) {}

TRecoveryJournal::~TRecoveryJournal() {
    owner.onCloseAgreed = nullptr;
}

void TRecoveryJournal::Keep(TMemo* List, std::vector<TEdit*> Fields, TButton* Unsaved) {
    if (JournalTurnedOff()) {
        return;
    }
    watch = std::make_unique<JournalWatch>(*WindowOf(owner), *List, std::move(Fields), *Unsaved);
    owner.onCloseAgreed = [this] { watch->Discard(); };
}
