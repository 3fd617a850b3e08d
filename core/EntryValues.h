#pragma once

#include <QString>
#include <QVariant>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>

// One entry's values, kept small, for a large list holds tens of thousands: a number is 8 bytes and a 4-bit
// tag, a text is a pointer to its QString, and a "% move" text that its number words back exactly ("1.25 %")
// is kept as that number and worded again when asked. Values past Size() are empty. Move-only.
class EntryValues {
public:
    EntryValues() = default;
    EntryValues(EntryValues&& other) noexcept;
    EntryValues& operator=(EntryValues&& other) noexcept;
    EntryValues(const EntryValues&) = delete;
    EntryValues& operator=(const EntryValues&) = delete;
    ~EntryValues();

    int Size() const { return size_; }
    // A double, a QString, or invalid when empty; any other kind of value is kept as its text.
    QVariant At(int column) const;
    // The number at column, when it holds a double; none for any other value.
    std::optional<double> NumberAt(int column) const {
        return column < size_ && kind(column) == Number ? std::optional(std::bit_cast<double>(word(column)))
                                                        : std::nullopt;
    }
    // The text at column, when it holds one kept as it came; none for any other value.
    const QString* TextAt(int column) const {
        return column < size_ && kind(column) == Text ? text(column) : nullptr;
    }
    // The same into a value kept by the caller, which reuses its storage where it can.
    void ReadInto(int column, QVariant& value) const;
    // A value past Size() first widens the values to `widen` (at least to column + 1); an empty one past it
    // changes nothing.
    void Set(int column, const QVariant& value, int widen);
    void Resize(int size); // cut, or widened with empty values

private:
    enum Kind : std::uint8_t { Empty, Number, Text, MoveWithPoint, MoveWithComma };

    // The kinds first, sixteen to a word, then one word for each value: a double's bits or a QString*. A row
    // of ten has its kinds in one word, so a value and its kind mostly share a cache line.
    static constexpr int KindsPerWord = 16;
    static constexpr int KindBits = 4;
    static int kindWords(int size) { return (size + KindsPerWord - 1) / KindsPerWord; }
    // Columns are never negative; unsigned, their division is a shift.
    static unsigned kindShift(int column) { return unsigned(column) % KindsPerWord * KindBits; }
    Kind kind(int column) const {
        return Kind((words_[unsigned(column) / KindsPerWord] >> kindShift(column)) & 0xf);
    }
    void setKind(int column, Kind kind) {
        std::uint64_t& kinds = words_[unsigned(column) / KindsPerWord];
        kinds =
            (kinds & ~(std::uint64_t(0xf) << kindShift(column))) | (std::uint64_t(kind) << kindShift(column));
    }
    std::uint64_t& word(int column) const { return words_[kindWords(size_) + column]; }
    QString* text(int column) const {
        return reinterpret_cast<QString*>(static_cast<std::uintptr_t>(word(column)));
    }
    // A double's value at a column within Size() that holds no text.
    void setNumber(int column, const QVariant& value) {
        word(column) = std::bit_cast<std::uint64_t>(*static_cast<const double*>(value.constData()));
        setKind(column, Number);
    }
    // Set for any other value or place; out of line, so that a price's store stays short.
    [[gnu::noinline]] void setOther(int column, const QVariant& value, int widen);
    void release(int column);
    void clear();

    std::unique_ptr<std::uint64_t[]> words_;
    int size_ = 0;
};
