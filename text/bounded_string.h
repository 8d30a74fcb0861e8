#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/// Text of 0 to N bytes held in place; every assignment and append truncates silently at N.
/// Positions count from 1. `Truncated` remembers that bytes were dropped on the way here,
/// so that a truncated file name is never opened.
template <int N>
class BoundedString {
  static_assert(N >= 1 && N <= 255, "the length is kept in one byte");

 public:
  static constexpr int kCapacity = N;

  BoundedString() {}  // NOLINT: the bytes past the length stay unset on purpose

  /// Takes the bytes of a NUL-terminated literal, truncated at the capacity.
  BoundedString(const char* text) { Assign(text); }  // NOLINT: implicit on purpose

  /// Takes another string's bytes, truncated at this capacity.
  template <int M>
  BoundedString(const BoundedString<M>& other) {  // NOLINT: implicit on purpose
    Assign(other.Bytes(), other.Length());
    truncated_ = truncated_ || other.Truncated();
  }

  template <int M>
  BoundedString& operator=(const BoundedString<M>& other) {
    if (static_cast<const void*>(&other) == this) return *this;
    Assign(other.Bytes(), other.Length());
    truncated_ = truncated_ || other.Truncated();
    return *this;
  }

  // Copies only the bytes in use.
  BoundedString(const BoundedString& other) { *this = other; }
  BoundedString& operator=(const BoundedString& other) {
    length_ = other.length_;
    truncated_ = other.truncated_;
    if (length_ > 0) std::memcpy(chars_, other.chars_, length_);
    return *this;
  }

  /// The number of bytes held.
  int Length() const { return length_; }
  /// The bytes held; not NUL-terminated.
  const uint8_t* Bytes() const { return chars_; }
  /// The byte at `position`, counting from 1; the caller keeps it in 1..Length().
  uint8_t At(int position) const { return chars_[position - 1]; }
  /// True when some bytes did not fit, here or in a value this one was made from.
  bool Truncated() const { return truncated_; }

  /// Replaces the content with `count` bytes, truncated at the capacity.
  void Assign(const uint8_t* bytes, size_t count) {
    length_ = 0;
    truncated_ = false;
    Append(bytes, count);
  }
  /// Replaces the content with a NUL-terminated literal, truncated at the capacity.
  void Assign(const char* text) {
    Assign(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
  }
  /// Adds `count` bytes at the end, as many as fit.
  void Append(const uint8_t* bytes, size_t count) {
    size_t room = static_cast<size_t>(N - length_);
    if (count > room) {
      truncated_ = true;
      count = room;
    }
    if (count > 0) std::memcpy(chars_ + length_, bytes, count);
    length_ = static_cast<uint8_t>(length_ + count);
  }
  /// Adds a NUL-terminated literal at the end, as much as fits.
  void Append(const char* text) {
    Append(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
  }
  /// Adds another string at the end, as much as fits.
  template <int M>
  void Append(const BoundedString<M>& other) {
    Append(other.Bytes(), static_cast<size_t>(other.Length()));
    truncated_ = truncated_ || other.Truncated();
  }
  /// Records that bytes were dropped before they reached this string.
  void MarkTruncated() { truncated_ = true; }

 private:
  uint8_t length_ = 0;
  bool truncated_ = false;
  uint8_t chars_[N];  // only the first length_ bytes are ever read
};

/// The widest string: joins, messages, lines and settings use it.
using String255 = BoundedString<255>;

/// The number of bytes held.
template <int N>
int Length(const BoundedString<N>& s) {
  return s.Length();
}

/// Same length and the same bytes; case and every byte count.
template <int N, int M>
bool operator==(const BoundedString<N>& a, const BoundedString<M>& b) {
  return a.Length() == b.Length() && std::memcmp(a.Bytes(), b.Bytes(), a.Length()) == 0;
}

/// `a` followed by `b`, truncated at 255.
template <int N, int M>
String255 operator+(const BoundedString<N>& a, const BoundedString<M>& b) {
  String255 joined = a;
  joined.Append(b);
  return joined;
}

/// `a` followed by a literal, truncated at 255.
template <int N>
String255 operator+(const BoundedString<N>& a, const char* b) {
  String255 joined = a;
  joined.Append(b);
  return joined;
}

/// The bytes from `index` on, at most `count` of them; an index below 1 counts as 1.
template <int N>
String255 Copy(const BoundedString<N>& s, int index, int count) {
  String255 part;
  if (index < 1) index = 1;
  if (count < 0 || index > s.Length()) return part;
  int available = s.Length() - index + 1;
  if (count > available) count = available;
  part.Assign(s.Bytes() + index - 1, static_cast<size_t>(count));
  return part;
}

/// The position of the first occurrence of `sub` in `s`, from 1; 0 when empty or absent.
template <int N, int M>
int Pos(const BoundedString<N>& sub, const BoundedString<M>& s) {
  int n = sub.Length();
  if (n == 0 || n > s.Length()) return 0;
  const uint8_t* begin = s.Bytes();
  const uint8_t* last = begin + (s.Length() - n);  // the last place a match can start
  for (const uint8_t* at = begin; at <= last; ++at) {
    at =
        static_cast<const uint8_t*>(std::memchr(at, sub.At(1), static_cast<size_t>(last - at) + 1));
    if (at == nullptr) return 0;
    if (std::memcmp(at, sub.Bytes(), static_cast<size_t>(n)) == 0)
      return static_cast<int>(at - begin) + 1;
  }
  return 0;
}
