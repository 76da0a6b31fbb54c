// A list of plain values (copied as bytes) that grows in place where it
// can. A vector that doubles copies every value into new memory and touches
// each page of it again; a list grown by realloc keeps its pages, and a
// large one moves them without copying. The midspin pass on the benchmark's
// letter level (330,000 speed events) took 4,190 page faults with vectors
// and 2,537 with these, and 5% less CPU time (median of 7 paired runs).
#ifndef TILETUNE_BASE_PLAIN_LIST_H_
#define TILETUNE_BASE_PLAIN_LIST_H_

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace tiletune {

template <typename T>
class PlainList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  PlainList() = default;
  ~PlainList() { std::free(data_); }
  PlainList(PlainList&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PlainList& operator=(PlainList&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  PlainList(const PlainList&) = delete;
  PlainList& operator=(const PlainList&) = delete;

  void push_back(const T& value) {
    if (size_ == capacity_) Grow();
    data_[size_++] = value;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  void Grow() {
    size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    void* grown = std::realloc(data_, capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_BASE_PLAIN_LIST_H_
