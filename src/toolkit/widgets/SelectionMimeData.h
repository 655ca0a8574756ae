#pragma once

#include <QMimeData>
#include <QPointer>
#include <QString>

#include <vector>

// The text of a selection in a text box, made only when another program or control asks for
// it: making it on every change of the selection would copy a long history whole each time.
//
// It reads the selection from the box's text until a change reaches it; the box keeps the
// part a change may alter first, so that what is pasted is the text at the copy.
class AnsiText;

class SelectionMimeData : public QMimeData {
public:
    SelectionMimeData(const AnsiText& Text, int From, int To);

    // Keeps what the selection holds between From and To, before a change there.
    void KeepBetween(int From, int To);
    // After a change before Position that added Added characters (fewer than none where it
    // removed more), the parts still read from the box and not before it move with the text.
    void Shift(int Position, int Added);

    QStringList formats() const override;
    bool hasFormat(const QString& MimeType) const override;

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType Type) const override;

private:
    // A part of the selection: read from the box between Start and End, or kept.
    struct Part {
        int Start;
        int End;
        bool Kept;
        QString Text;
    };

    QPointer<const AnsiText> text;
    std::vector<Part> parts;
};
