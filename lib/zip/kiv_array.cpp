/*
 * Runs a cursor over an array that other holders may share and resize. The list therefore keeps
 * its own length beside the array's real size, and element access through the cursor first checks
 * the position against both. Adding, inserting and deleting change the array and the length
 * together, while searching and sorting work on the real contents.
 */
#include "lib/zip/kiv_array.h"

#include <algorithm>

#include "platform/runtime/exact_compare.h"
#include "platform/runtime/value_order.h"

namespace zorv {

KivArray::KivArray() : contents_(std::make_shared<Array>()) {}

KivArray::KivArray(const Value& contents) : KivArray() {
    Contents(contents);
}

bool KivArray::reachable(uint32_t pos) const {
    return pos >= 1 && pos <= length_ && pos <= contents_->size();
}

void KivArray::Contents(const Value& value) {
    ArrayPtr a = value.asArray();
    if (!a) {
        // Both lists then share one array, but each keeps its own position, length and flags.
        if (auto other = value.as<KivArray>()) a = other->contents_;
    }
    if (!a) return;
    contents_ = std::move(a);
    position_ = 1;
    length_ = static_cast<uint32_t>(contents_->size());
    atEnd_ = false;
}

ArrayPtr KivArray::FillUsing(const Value& array) {
    // Taken before Contents() swaps the array; also returned when `array` is no array and nothing
    // changes.
    ArrayPtr former = contents_;
    if (array.isArray()) Contents(array);
    return former;
}

bool KivArray::Clear() {
    // A fresh array rather than an emptied one, so other holders of the old array keep their
    // elements.
    contents_ = std::make_shared<Array>();
    position_ = 0;
    length_ = 0;
    atEnd_ = true;
    atBegin_ = true;
    return true;
}

Value KivArray::Current() const {
    if (length_ == 0 || !reachable(position_)) return {};
    return (*contents_)[position_ - 1];
}

void KivArray::Current(const Value& value) {
    if (length_ == 0 || !reachable(position_)) return;
    (*contents_)[position_ - 1] = value;
}

bool KivArray::GoTop() {
    if (length_ > 0) {
        position_ = 1;
        atEnd_ = false;
    }
    return position_ == 1;
}

bool KivArray::GoBottom() {
    position_ = length_;
    atEnd_ = false;
    return position_ > 0;
}

bool KivArray::GoTo(uint32_t pos) {
    if (pos > length_) return false;
    if (pos > 0) position_ = pos;
    atEnd_ = false;
    return true;
}

bool KivArray::Skip(int64_t n) {
    // Worked out in signed 64 bits so that a move before the start cannot wrap: position 2 with n
    // = -5 gives -3 and ends in PastTop().
    const int64_t target = static_cast<int64_t>(position_) + n;
    if (target < 1) {
        PastTop();
        return false;
    }
    if (target > static_cast<int64_t>(length_)) {
        PastBottom();
        return false;
    }
    position_ = static_cast<uint32_t>(target);
    atBegin_ = false;
    atEnd_ = false;
    return true;
}

void KivArray::PastTop() {
    atBegin_ = true;
    position_ = 1;
}

void KivArray::PastBottom() {
    atEnd_ = true;
    position_ = length_;
}

Value KivArray::Get(uint32_t pos) {
    if (!GoTo(pos)) return {};
    return Current();
}

Value KivArray::Put(uint32_t pos, const Value& value) {
    // The result is ignored on purpose of the contract: with the cursor at 2 of 3, Put(9, v)
    // overwrites element 2.
    GoTo(pos);
    Current(value);
    return value;
}

Value KivArray::Replace(const Value& value, std::optional<uint32_t> pos) {
    if (pos && !GoTo(*pos)) return {};
    if (length_ == 0 || !reachable(position_)) return {};
    Value old = Current();
    Current(value);
    return old;
}

void KivArray::Add(const Value& value) {
    contents_->push_back(value);
    ++length_;
    if (position_ == 0) position_ = 1;
    atBegin_ = false;
    atEnd_ = false;
}

void KivArray::Ins(const Value& value, std::optional<int64_t> pos) {
    const uint32_t remembered = position_;
    int64_t at = pos ? *pos : static_cast<int64_t>(position_);
    // The place is clamped to 1 up to length + 1: with three elements, 9 becomes 4, which appends.
    if (at < 1) at = 1;
    const int64_t newLength = static_cast<int64_t>(length_) + 1;
    if (at > newLength) at = newLength;
    // A place past the real end plus one would leave a gap: refused.
    if (static_cast<size_t>(at) > contents_->size() + 1) return;
    contents_->insert(contents_->begin() + (at - 1), value);
    length_ = static_cast<uint32_t>(newLength);
    // The number stays, not the element: inserting X at 1 in A, B, C with the cursor at 2 moves it
    // from B to A.
    position_ = remembered == 0 ? 1 : remembered;
}

Value KivArray::DeleteCurrent() {
    if (length_ == 0 || !reachable(position_)) return {};
    Value removed = (*contents_)[position_ - 1];
    --length_;
    contents_->erase(contents_->begin() + (position_ - 1));
    if (length_ == 0) PastBottom();
    // The cursor lands on the element that followed, or on the new last one: deleting element 3 of
    // 3 leaves position 2, and deleting the only one leaves 0.
    position_ = std::min(position_, length_);
    atEnd_ = length_ == 0;
    return removed;
}

Value KivArray::Del(uint32_t pos) {
    const uint32_t former = position_;
    if (!GoTo(pos)) return {};
    Value removed = DeleteCurrent();
    // DeleteCurrent() left the cursor near `pos`, so the former number is put back: from 4 of 4,
    // Del(1) ends at 3.
    position_ = std::min(former, length_);
    return removed;
}

uint32_t KivArray::Scan(const Value& search, uint32_t start) const {
    return Scan([&search](const Value& v) { return ordinaryEquals(v, search); }, start);
}

uint32_t KivArray::Scan(const std::function<bool(const Value&)>& test, uint32_t start) const {
    // Turns the 1-based start into an index; 0 and 1 both mean the first element.
    const size_t first = start == 0 ? 0 : start - 1;
    for (size_t i = first; i < contents_->size(); ++i)
        if (test((*contents_)[i])) return static_cast<uint32_t>(i + 1);
    return 0;
}

uint16_t KivArray::Seek(const Value& search) const {
    return static_cast<uint16_t>(Scan(search, 1));
}

uint32_t KivArray::ScanExact(const Value& search) const {
    // Uses the values' own equality, where Scan() with a value goes by ordinaryEquals().
    return Scan([&search](const Value& v) { return v == search; }, 1);
}

void KivArray::Sort(uint32_t start) {
    const size_t first = start == 0 ? 0 : start - 1;
    if (first >= contents_->size()) return;
    // Stable, so elements that compare equal keep their order; other holders of the array see the
    // new order too.
    std::stable_sort(contents_->begin() + static_cast<std::ptrdiff_t>(first), contents_->end(),
                     valueLess);
}

}  // namespace zorv
