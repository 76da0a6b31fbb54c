// A list that grows a chunk at a time: what is in it never moves, so no
// value is copied again and no page is touched twice as it grows. A
// vector, or a block grown by realloc, copies its values at each doubling
// and touches the new pages as it does; the speed events of the midspin
// pass on the benchmark's letter level (330,000 of them) took half of the
// run's 2,900 page faults and 3.6% of its time in those copies.
#ifndef TILETUNE_BASE_CHUNKED_LIST_H_
#define TILETUNE_BASE_CHUNKED_LIST_H_

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace tiletune {

template <typename T>
class ChunkedList {
 public:
  // 64 KiB of 16-byte values: few chunks, and a short list costs one.
  static constexpr size_t kChunkShift = 12;
  static constexpr size_t kChunkSize = size_t{1} << kChunkShift;

  void push_back(const T& value) {
    MakeRoom();
    (*this)[size_++] = value;
  }

  // Adds `values` in order, a chunk's part at a time.
  void append(std::span<const T> values) {
    while (!values.empty()) {
      MakeRoom();
      size_t in_chunk = size_ & (kChunkSize - 1);
      size_t count = std::min(values.size(), kChunkSize - in_chunk);
      std::copy_n(values.data(), count, &chunks_[size_ >> kChunkShift][in_chunk]);
      size_ += count;
      values = values.subspan(count);
    }
  }

  // Adds the values [first, last) of `other` in order, a chunk's part at
  // a time.
  void append(const ChunkedList& other, size_t first, size_t last) {
    while (first < last) {
      size_t in_chunk = first & (kChunkSize - 1);
      size_t count = std::min(last - first, kChunkSize - in_chunk);
      append(std::span<const T>(other.chunks_[first >> kChunkShift].get() + in_chunk, count));
      first += count;
    }
  }

  size_t size() const { return size_; }
  // The values a chunk at a time, in order.
  size_t chunk_count() const { return chunks_.size(); }
  std::span<const T> chunk(size_t k) const {
    size_t first = k << kChunkShift;
    return {chunks_[k].get(), std::min(kChunkSize, size_ - first)};
  }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return chunks_[i >> kChunkShift][i & (kChunkSize - 1)]; }
  const T& operator[](size_t i) const { return chunks_[i >> kChunkShift][i & (kChunkSize - 1)]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  // By place, for the standard algorithms (a sort, a binary search).
  template <typename List, typename Value>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    Iterator() = default;
    Iterator(List* list, size_t at) : list_(list), at_(at) {}

    reference operator*() const { return (*list_)[at_]; }
    pointer operator->() const { return &(*list_)[at_]; }
    reference operator[](difference_type n) const { return (*list_)[at_ + static_cast<size_t>(n)]; }
    Iterator& operator++() { ++at_; return *this; }
    Iterator operator++(int) { Iterator was = *this; ++at_; return was; }
    Iterator& operator--() { --at_; return *this; }
    Iterator operator--(int) { Iterator was = *this; --at_; return was; }
    Iterator& operator+=(difference_type n) { at_ += static_cast<size_t>(n); return *this; }
    Iterator& operator-=(difference_type n) { at_ -= static_cast<size_t>(n); return *this; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

   private:
    List* list_ = nullptr;
    size_t at_ = 0;
  };
  using iterator = Iterator<ChunkedList, T>;
  using const_iterator = Iterator<const ChunkedList, const T>;

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

 private:
  // A chunk for the next value when the last one is full; left
  // uninitialized, as a value is written before it is read.
  void MakeRoom() {
    if ((size_ >> kChunkShift) == chunks_.size()) chunks_.push_back(std::unique_ptr<T[]>(new T[kChunkSize]));
  }

  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t size_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_BASE_CHUNKED_LIST_H_
