#pragma once
// A growable list of values with a record cursor: a position, a length, begin
// and end flags, moves, reading and writing by number, inserting, deleting,
// searching and sorting.  The contents array is shared with whoever assigned
// it or reads it.  Element numbers count from 1; the class reads and writes
// only numbers from 1 to its own length, and never past the real end of a
// contents array that someone else has shortened.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/runtime/value.h"

namespace zorv {

class KivArray : public Object {
public:
    /// An empty list: position 0, length 0, both flags TRUE.
    KivArray();
    /// An empty list that then takes `contents` as `Contents`.
    explicit KivArray(const Value& contents);

    std::string className() const override { return "KIVARRAY"; }

    /// The contents array itself (not a copy).
    ArrayPtr Contents() const { return contents_; }
    /// An array becomes the contents (shared); a KivArray hands over its contents;
    /// position 1, length of the array, end flag FALSE.  Other values change nothing.
    void Contents(const Value& value);
    /// As the `Contents` assign for an array; returns the former contents array.
    ArrayPtr FillUsing(const Value& array);
    /// New empty contents, position 0, length 0, both flags TRUE.
    bool Clear();
    bool Zap() { return Clear(); }

    uint32_t Len() const { return length_; }
    uint32_t Size() const { return length_; }
    uint32_t Pos() const { return position_; }
    bool BOF() const { return atBegin_; }
    /// The end flag (`EOF` is a C macro).
    bool Eof() const { return atEnd_; }
    bool Empty() const { return Size() == 0; }
    /// The element at the position; NIL on an empty list.
    Value Current() const;
    /// Replaces the element at the position; nothing on an empty list.
    void Current(const Value& value);

    /// Position 1 on a non-empty list; TRUE when the position is then 1.
    bool GoTop();
    /// Position := length; TRUE when the position is then above 0.
    bool GoBottom();
    /// 1 to length: moves there; 0: stays; TRUE for both.  Above the length: FALSE.
    bool GoTo(uint32_t pos);
    /// Moves by `n`; TRUE when the cursor landed on an element.
    bool Skip(int64_t n = 1);
    bool SkipNext() { return Skip(1); }
    bool SkipPrevious() { return Skip(-1); }
    /// Begin flag TRUE, position 1.
    void PastTop();
    /// End flag TRUE, position := length.
    void PastBottom();

    /// The element at `pos` (0 = the current one), moving there; NIL when there is none.
    Value Get(uint32_t pos = 0);
    Value Item(uint32_t pos = 0) { return Get(pos); }
    /// Moves to `pos` and writes the current element, also when the move failed.
    Value Put(uint32_t pos, const Value& value);
    Value SET(const Value& value, uint32_t pos = 0) { return Put(pos, value); }
    void Item(const Value& value, uint32_t pos) { Put(pos, value); }
    void Default(const Value& value, uint32_t pos) { Put(pos, value); }
    /// Replaces the element at `pos` (nothing: the current one) and returns the
    /// old one; NIL and no change when there is no such element.
    Value Replace(const Value& value, std::optional<uint32_t> pos = std::nullopt);

    /// Appends; a position of 0 becomes 1; both flags FALSE.
    void Add(const Value& value);
    void Append() { Add(Value()); }
    /// Inserts at `pos` (nothing: the position; below 1: 1; beyond the end: appended);
    /// the cursor keeps its number.
    void Ins(const Value& value, std::optional<int64_t> pos = std::nullopt);
    void Insert(const Value& value, std::optional<int64_t> pos = std::nullopt) { Ins(value, pos); }
    /// Removes the current element and returns it; NIL on an empty list.
    Value DeleteCurrent();
    /// Removes the element at `pos` (0 = the current one); the position returns
    /// to its former number, cut to the new length.  NIL when there is none.
    Value Del(uint32_t pos = 0);
    Value Delete(uint32_t pos = 0) { return Del(pos); }

    /// The number of the first element from `start` (0 or 1: the first) equal to
    /// `search` under the exact-comparison setting; 0 when none.
    uint32_t Scan(const Value& search, uint32_t start = 0) const;
    /// The number of the first element from `start` for which `test` holds; 0 when none.
    uint32_t Scan(const std::function<bool(const Value&)>& test, uint32_t start = 0) const;
    /// `Scan` from the first element, as an unsigned 16-bit number.
    uint16_t Seek(const Value& search) const;
    /// The number of the first element exactly equal to `search`; 0 when none.
    uint32_t ScanExact(const Value& search) const;
    /// Sorts the contents ascending from element `start` (0: the first); the cursor keeps its
    /// number.
    void Sort(uint32_t start = 0);

private:
    // Whether element `pos` lies within the length and the real contents.
    bool reachable(uint32_t pos) const;

    ArrayPtr contents_;
    uint32_t position_ = 0;
    uint32_t length_ = 0;
    bool atEnd_ = true;
    bool atBegin_ = true;
};

}  // namespace zorv
