#include "EntryValues.h"

#include "common/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <utility>

namespace {

// The refresh writes a move as its number and this; any text written so, by whoever, is kept as its number.
constexpr QStringView MoveSuffix = u" %";

QString moveText(double number, bool comma) {
    QString text = NumberToInvariantText(number);
    if (comma) {
        text.replace(u'.', u',');
    }
    return text.append(MoveSuffix);
}

// The number of a move text that moveText gives back exactly, and whether its separator is a comma.
bool readMove(const QString& text, double& number, bool& comma) {
    constexpr qsizetype Longest = 32;
    if (!text.endsWith(MoveSuffix)) {
        return false;
    }
    const QStringView digits = QStringView(text).chopped(MoveSuffix.size());
    if (digits.isEmpty() || digits.size() > Longest) {
        return false;
    }
    char plain[Longest];
    comma = false;
    bool point = false;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const char16_t c = digits[i].unicode();
        if (c > 0x7f) {
            return false;
        }
        comma = comma || c == u',';
        point = point || c == u'.';
        plain[i] = c == u',' ? '.' : char(c);
    }
    if (comma && point) {
        return false;
    }
    const char* const end = plain + digits.size();
    const auto read = std::from_chars(plain, end, number);
    return read.ec == std::errc() && read.ptr == end &&
           NumberToInvariantText(number) == QLatin1StringView(plain, digits.size());
}

} // namespace

EntryValues::EntryValues(EntryValues&& other) noexcept
    : words_(std::move(other.words_)), size_(std::exchange(other.size_, 0)) {}

EntryValues& EntryValues::operator=(EntryValues&& other) noexcept {
    if (this != &other) {
        clear();
        words_ = std::move(other.words_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

EntryValues::~EntryValues() {
    clear();
}

QVariant EntryValues::At(int column) const {
    switch (column < size_ ? kind(column) : Empty) {
    case Number:
        return std::bit_cast<double>(word(column));
    case Text:
        return *text(column);
    case MoveWithPoint:
        return moveText(std::bit_cast<double>(word(column)), false);
    case MoveWithComma:
        return moveText(std::bit_cast<double>(word(column)), true);
    case Empty:
        break;
    }
    return {};
}

void EntryValues::ReadInto(int column, QVariant& value) const {
    switch (column < size_ ? kind(column) : Empty) {
    case Number:
        value.setValue(std::bit_cast<double>(word(column)));
        return;
    case Text:
        value.setValue(*text(column));
        return;
    case Empty:
    case MoveWithPoint:
    case MoveWithComma:
        break;
    }
    value = At(column);
}

void EntryValues::Set(int column, const QVariant& value, int widen) {
    // Most values a list takes are prices written over a price: those are stored at once.
    if (column < size_ && kind(column) != Text && value.typeId() == QMetaType::Double) {
        setNumber(column, value);
        return;
    }
    setOther(column, value, widen);
}

void EntryValues::setOther(int column, const QVariant& value, int widen) {
    if (column >= size_) {
        if (!value.isValid()) {
            return;
        }
        Resize(std::max(column + 1, widen));
    }
    release(column);
    if (!value.isValid()) {
        return;
    }
    if (value.typeId() == QMetaType::Double) {
        setNumber(column, value);
        return;
    }
    QString shown = value.toString();
    double number = 0;
    bool comma = false;
    if (readMove(shown, number, comma)) {
        word(column) = std::bit_cast<std::uint64_t>(number);
        setKind(column, comma ? MoveWithComma : MoveWithPoint);
        return;
    }
    word(column) = reinterpret_cast<std::uintptr_t>(new QString(std::move(shown)));
    setKind(column, Text);
}

void EntryValues::Resize(int size) {
    if (size == size_) {
        return;
    }
    if (size == 0) {
        clear();
        return;
    }
    // Zeroed: every kind Empty.
    auto words = std::make_unique<std::uint64_t[]>(std::size_t(kindWords(size) + size));
    for (int column = size; column < size_; ++column) {
        release(column);
    }
    const int kept = std::min(size, size_);
    for (int column = 0; column < kept; ++column) {
        words[column / KindsPerWord] |= std::uint64_t(kind(column)) << kindShift(column);
        words[kindWords(size) + column] = word(column);
    }
    words_ = std::move(words);
    size_ = size;
}

// Leaves the value empty.
void EntryValues::release(int column) {
    switch (kind(column)) {
    case Empty:
        return;
    case Text:
        delete text(column);
        break;
    case Number:
    case MoveWithPoint:
    case MoveWithComma:
        break;
    }
    setKind(column, Empty);
}

void EntryValues::clear() {
    for (int column = 0; column < size_; ++column) {
        if (kind(column) == Text) {
            delete text(column);
        }
    }
    words_.reset();
    size_ = 0;
}
