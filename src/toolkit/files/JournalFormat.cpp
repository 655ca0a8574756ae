#include "toolkit/files/JournalFormat.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr char Magic[] = "ZELMO-JOURNAL 1\n";
constexpr std::size_t MagicLength = sizeof Magic - 1;
// The length and the checksum before each payload.
constexpr std::size_t EntryHead = 8;

// An entry is the whole state or the changes one piece of input made; the changes are kinds
// of their own inside it.
enum class Kind : std::uint8_t { Snapshot = 1, Changes = 4, ListChange = 2, FieldChange = 3 };

// CRC-32, eight bytes at a step: a whole list's state is checksummed while the user waits.
std::uint32_t Checksum(const char* Bytes, std::size_t Length) {
    static const auto tables = [] {
        std::array<std::array<std::uint32_t, 256>, 8> made{};
        for (std::uint32_t value = 0; value < 256; ++value) {
            std::uint32_t crc = value;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
            }
            made[0][value] = crc;
        }
        for (std::size_t table = 1; table < made.size(); ++table) {
            for (std::uint32_t value = 0; value < 256; ++value) {
                const std::uint32_t before = made[table - 1][value];
                made[table][value] = (before >> 8) ^ made[0][before & 0xFF];
            }
        }
        return made;
    }();
    const auto byte = [Bytes](std::size_t Index) {
        return std::uint32_t{static_cast<unsigned char>(Bytes[Index])};
    };
    std::uint32_t crc = 0xFFFFFFFFu;
    std::size_t index = 0;
    for (; Length - index >= 8; index += 8) {
        const std::uint32_t low = crc ^ (byte(index) | byte(index + 1) << 8 |
                                         byte(index + 2) << 16 | byte(index + 3) << 24);
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][byte(index + 4)] ^ tables[2][byte(index + 5)] ^
              tables[1][byte(index + 6)] ^ tables[0][byte(index + 7)];
    }
    for (; index < Length; ++index) {
        crc = tables[0][(crc ^ byte(index)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutNumber(std::string& Out, std::uint64_t Value, int Bytes) {
    for (int index = 0; index < Bytes; ++index) {
        Out.push_back(static_cast<char>((Value >> (8 * index)) & 0xFF));
    }
}

void PutText(std::string& Out, const QString& Text) {
    const QByteArray bytes = Text.toUtf8();
    PutNumber(Out, static_cast<std::uint32_t>(bytes.size()), 4);
    Out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// An entry is built in one string: room for the length and the checksum, the payload after.
std::string BeginEntry(Kind EntryKind, std::int64_t ChangedAt, std::size_t Room) {
    std::string entry(EntryHead, '\0');
    entry.reserve(EntryHead + 9 + Room);
    entry.push_back(static_cast<char>(EntryKind));
    PutNumber(entry, static_cast<std::uint64_t>(ChangedAt), 8);
    return entry;
}

std::string EndEntry(std::string Entry) {
    const std::size_t length = Entry.size() - EntryHead;
    std::string head;
    PutNumber(head, length, 4);
    PutNumber(head, Checksum(Entry.data() + EntryHead, length), 4);
    Entry.replace(0, EntryHead, head);
    return Entry;
}

// Reads a payload from its start; any read past its end fails the whole payload.
class PayloadReader {
public:
    PayloadReader(const char* Bytes, std::size_t Length)
        : bytes(Bytes)
        , length(Length) {}

    std::optional<std::uint64_t> Number(int Bytes) {
        if (length - offset < static_cast<std::size_t>(Bytes)) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (int index = 0; index < Bytes; ++index) {
            value |= std::uint64_t{static_cast<unsigned char>(bytes[offset + index])}
                     << (8 * index);
        }
        offset += static_cast<std::size_t>(Bytes);
        return value;
    }

    std::optional<QString> Text() {
        const auto size = Number(4);
        if (!size || length - offset < *size) {
            return std::nullopt;
        }
        const QByteArrayView utf8(bytes + offset, static_cast<qsizetype>(*size));
        offset += *size;
        QString text = QString::fromUtf8(utf8);
        // Text that does not come back to the same bytes was never written by the journal;
        // ASCII, the records, always does.
        const bool ascii =
            std::all_of(utf8.begin(), utf8.end(), [](char Byte) { return (Byte & 0x80) == 0; });
        if (!ascii && text.toUtf8() != utf8) {
            return std::nullopt;
        }
        return text;
    }

    bool AtEnd() const { return offset == length; }

private:
    const char* bytes;
    std::size_t length;
    std::size_t offset = 0;
};

// Undoes the changes of an entry applied so far, when a later one of it does not fit.
struct Undo {
    bool List;
    int Position;
    int Length;
    QString Before;
};

// Applies one change to the state and notes how to undo it; false when it does not fit.
bool ApplyChange(PayloadReader& Payload, JournalState& State, std::vector<Undo>& Undos) {
    const auto kind = Payload.Number(1);
    if (kind && static_cast<Kind>(*kind) == Kind::ListChange) {
        const auto position = Payload.Number(4);
        const auto removed = Payload.Number(4);
        const auto added = Payload.Text();
        const auto length = static_cast<std::uint64_t>(State.List.size());
        if (!position || !removed || !added || *position > length ||
            *removed > length - *position) {
            return false;
        }
        const auto from = static_cast<qsizetype>(*position);
        const auto count = static_cast<qsizetype>(*removed);
        Undos.push_back({true, static_cast<int>(from), static_cast<int>(added->size()),
                         State.List.mid(from, count)});
        State.List.replace(from, count, *added);
        return true;
    }
    if (kind && static_cast<Kind>(*kind) == Kind::FieldChange) {
        const auto field = Payload.Number(1);
        const auto text = Payload.Text();
        if (!field || !text || *field >= static_cast<std::uint64_t>(State.Fields.size())) {
            return false;
        }
        const auto index = static_cast<qsizetype>(*field);
        Undos.push_back({false, static_cast<int>(index), 0, State.Fields[index]});
        State.Fields[index] = *text;
        return true;
    }
    return false;
}

// Applies one payload to the state: all of its changes, or, when one does not fit, none. Undos
// is only room for the undoing, kept from one payload to the next.
bool Apply(PayloadReader& Payload, std::optional<JournalState>& State, std::vector<Undo>& Undos) {
    const auto kind = Payload.Number(1);
    const auto changedAt = Payload.Number(8);
    if (!kind || !changedAt) {
        return false;
    }
    if (static_cast<Kind>(*kind) == Kind::Snapshot) {
        JournalState read;
        const auto fieldCount = Payload.Number(4);
        if (!fieldCount || *fieldCount > 16) {
            return false;
        }
        for (std::uint64_t field = 0; field < *fieldCount; ++field) {
            const auto text = Payload.Text();
            if (!text) {
                return false;
            }
            read.Fields << *text;
        }
        const auto list = Payload.Text();
        if (!list || !Payload.AtEnd()) {
            return false;
        }
        read.List = *list;
        read.ChangedAt = static_cast<std::int64_t>(*changedAt);
        State = std::move(read);
        return true;
    }
    // The writer never writes an entry without a change.
    if (!State || static_cast<Kind>(*kind) != Kind::Changes || Payload.AtEnd()) {
        return false;
    }
    Undos.clear();
    while (!Payload.AtEnd()) {
        if (!ApplyChange(Payload, *State, Undos)) {
            for (auto undo = Undos.rbegin(); undo != Undos.rend(); ++undo) {
                if (undo->List) {
                    State->List.replace(undo->Position, undo->Length, undo->Before);
                } else {
                    State->Fields[undo->Position] = undo->Before;
                }
            }
            return false;
        }
    }
    State->ChangedAt = static_cast<std::int64_t>(*changedAt);
    return true;
}

} // namespace

std::string JournalHeader() {
    return {Magic, MagicLength};
}

std::string SnapshotEntry(const JournalState& State) {
    std::string entry = BeginEntry(Kind::Snapshot, State.ChangedAt,
                                   4 + 8 * State.Fields.size() + 3 * State.List.size());
    PutNumber(entry, static_cast<std::uint32_t>(State.Fields.size()), 4);
    for (const QString& field : State.Fields) {
        PutText(entry, field);
    }
    PutText(entry, State.List);
    return EndEntry(std::move(entry));
}

std::string ListChange(int Position, int Removed, const QString& Added) {
    std::string change(1, static_cast<char>(Kind::ListChange));
    PutNumber(change, static_cast<std::uint32_t>(Position), 4);
    PutNumber(change, static_cast<std::uint32_t>(Removed), 4);
    PutText(change, Added);
    return change;
}

std::string FieldChange(int Field, const QString& Text) {
    std::string change(1, static_cast<char>(Kind::FieldChange));
    PutNumber(change, static_cast<std::uint8_t>(Field), 1);
    PutText(change, Text);
    return change;
}

std::string ChangesEntry(std::int64_t ChangedAt, const std::string& Changes) {
    std::string entry = BeginEntry(Kind::Changes, ChangedAt, Changes.size());
    entry += Changes;
    return EndEntry(std::move(entry));
}

std::optional<JournalState> ReadJournal(const std::string& Bytes) {
    if (Bytes.compare(0, MagicLength, Magic, MagicLength) != 0) {
        return std::nullopt;
    }
    std::optional<JournalState> state;
    std::vector<Undo> undos;
    std::size_t offset = MagicLength;
    while (Bytes.size() - offset >= EntryHead) {
        PayloadReader head(Bytes.data() + offset, EntryHead);
        const std::uint64_t length = *head.Number(4);
        const auto checksum = static_cast<std::uint32_t>(*head.Number(4));
        if (length > Bytes.size() - offset - EntryHead) {
            break;
        }
        const char* payload = Bytes.data() + offset + EntryHead;
        if (Checksum(payload, length) != checksum) {
            break;
        }
        // A change that does not fit is damage the checksum missed: nothing after it is trusted.
        PayloadReader reader(payload, length);
        if (!Apply(reader, state, undos)) {
            break;
        }
        offset += EntryHead + length;
    }
    return state;
}
