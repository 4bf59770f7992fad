/*
 * Moves 16-bit samples between a thread that moves sound and a deque of caller-owned headers,
 * taking them front to back. headOffset_ marks how far into the front header the copy has got.
 * Fill and Drain advance that offset and pass the front header to CompleteHead once its capacity
 * is reached, while ReturnAll and ReturnPartial complete headers early. CompleteHead expects lock_
 * already held and is the only place done becomes true, so WaitForDone's predicate, tested under
 * the same lock, sees each completion with its notify.
 */
#include "platform/wave/buffer_queue.h"

#include <algorithm>
#include <cstring>

namespace mb::wave {

namespace {
// Capacity in samples: bufferLength counts bytes, two per sample, so a 4096-byte buffer holds 2048
// samples and an odd last byte is never used.
size_t Capacity(const Header* header) { return static_cast<size_t>(header->bufferLength) / 2; }
}  // namespace

void BufferQueue::Push(Header* header) {
  std::lock_guard<std::mutex> guard(lock_);
  header->done.store(false, std::memory_order_relaxed);
  header->bytesRecorded = 0;
  header->queued = true;
  headers_.push_back(header);
}

void BufferQueue::CompleteHead() {
  Header* head = headers_.front();
  // Back to bytes: a head completed at headOffset_ 300 reports 600.
  head->bytesRecorded = static_cast<int32_t>(headOffset_ * 2);
  head->queued = false;
  headers_.pop_front();
  // Reset before done is published, so the next header is filled or played from its own first
  // sample.
  headOffset_ = 0;
  // Release pairs with the acquire load in WaitForDone, so a waiter that sees done also sees
  // bytesRecorded and the copied samples.
  head->done.store(true, std::memory_order_release);  // the buffer is the caller's again
  completed_.notify_all();
}

size_t BufferQueue::Fill(const int16_t* samples, size_t count) {
  std::lock_guard<std::mutex> guard(lock_);
  size_t stored = 0;
  while (count > 0 && !headers_.empty()) {
    Header* head = headers_.front();
    // With capacity 2048, headOffset_ 2000 and count 100, 48 samples go here and the loop carries
    // the other 52 into the next header.
    const size_t n = std::min(count, Capacity(head) - headOffset_);
    std::memcpy(head->data + headOffset_, samples, n * 2);
    samples += n;
    count -= n;
    stored += n;
    headOffset_ += n;
    if (headOffset_ == Capacity(head)) CompleteHead();
  }
  return stored;
}

size_t BufferQueue::Drain(int16_t* out, size_t count) {
  std::lock_guard<std::mutex> guard(lock_);
  size_t taken = 0;
  while (taken < count && !headers_.empty()) {
    Header* head = headers_.front();
    const size_t n = std::min(count - taken, Capacity(head) - headOffset_);
    std::memcpy(out + taken, head->data + headOffset_, n * 2);
    taken += n;
    headOffset_ += n;
    if (headOffset_ == Capacity(head)) CompleteHead();
  }
  // If the queue runs dry after 30 of 100 samples, out[30..99] become zero and 30 is returned.
  std::fill(out + taken, out + count, int16_t{0});
  return taken;
}

void BufferQueue::ReturnAll() {
  std::lock_guard<std::mutex> guard(lock_);
  while (!headers_.empty()) CompleteHead();
}

void BufferQueue::ReturnPartial() {
  std::lock_guard<std::mutex> guard(lock_);
  // A head holding no samples stays queued, so stopping capture never returns a header with zero
  // bytes.
  if (!headers_.empty() && headOffset_ > 0) CompleteHead();
}

bool BufferQueue::WaitForDone(Header* const* headers, size_t count,
                              std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(lock_);
  // The predicate is tested before any wait, so a header already done returns true at once; on
  // timeout the predicate's last value is returned.
  return completed_.wait_for(lock, timeout, [&] {
    return std::any_of(headers, headers + count, [](const Header* h) {
      return h->done.load(std::memory_order_acquire);
    });
  });
}

size_t BufferQueue::QueuedSamples() const {
  std::lock_guard<std::mutex> guard(lock_);
  size_t total = 0;
  for (const Header* h : headers_) total += Capacity(h);
  // headOffset_ is 0 whenever the queue is empty, because CompleteHead resets it and only a
  // nonempty queue advances it, so an empty queue yields 0.
  return total - headOffset_;
}

bool BufferQueue::IsQueued(const Header* header) const {
  std::lock_guard<std::mutex> guard(lock_);
  return header->queued;
}

}  // namespace mb::wave
