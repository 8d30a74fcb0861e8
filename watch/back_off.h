#pragma once

#include <chrono>

/// A step that fails and is tried again after 1, 2, 4 ... 32 times a first delay; after that
/// many tries in a row it gives up.
class BackOff {
 public:
  using Clock = std::chrono::steady_clock;

  /// Waits `first` after the first failure.
  explicit BackOff(std::chrono::milliseconds first) : first_(first) {}
  /// Counts a failure and sets the next try; false once the tries are spent.
  bool Failed();
  /// Ends a run of failures.
  void Succeeded() { failures_ = 0; }
  /// True while the last try failed.
  bool failing() const { return failures_ > 0; }
  /// True when a try is due at `now`.
  bool Due(Clock::time_point now) const { return failing() && now >= retry_at_; }
  /// When the next try is due.
  Clock::time_point retry_at() const { return retry_at_; }
  /// The wait before the next try.
  std::chrono::milliseconds delay() const { return first_ * (1 << (failures_ - 1)); }

 private:
  std::chrono::milliseconds first_;
  int failures_ = 0;
  Clock::time_point retry_at_;
};
