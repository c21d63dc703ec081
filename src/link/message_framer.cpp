#include "link/message_framer.h"

#include <cstring>

bool MessageFramer::append(const char* data, qsizetype count) {
  if (overflowed_) return false;
  if (count <= 0) return true;
  const char* last = nullptr;
  for (qsizetype i = count; i > 0; --i) {
    if (data[i - 1] == '\0') {
      last = data + i - 1;
      break;
    }
  }
  const qsizetype partial = last ? count - (last - data) - 1 : partial_ + count;
  if (partial > MaxPartial) {
    // Keep the complete messages; the endless tail goes.
    if (last) {
      buffer_.append(data, last - data + 1);
    } else {
      buffer_.truncate(buffer_.size() - partial_);
    }
    partial_ = 0;
    overflowed_ = true;
    return false;
  }
  partial_ = partial;
  buffer_.append(data, count);
  return true;
}

std::optional<QByteArray> MessageFramer::next() {
  const qsizetype size = buffer_.size();
  if (head_ >= size) return std::nullopt;
  const char* begin = buffer_.constData() + head_;
  const void* zero = std::memchr(begin, 0, static_cast<size_t>(size - head_));
  if (!zero) return std::nullopt;
  const qsizetype length = static_cast<const char*>(zero) - begin;
  QByteArray text(begin, length);
  head_ += length + 1;
  // Drop what was taken once it is the larger part, so the buffer never
  // holds more than the bytes still waiting, give or take a factor of two.
  if (head_ == buffer_.size()) {
    buffer_.clear();
    head_ = 0;
  } else if (head_ > 4096 && head_ * 2 > buffer_.size()) {
    buffer_.remove(0, head_);
    head_ = 0;
  }
  return text;
}

bool MessageFramer::hasMessage() const {
  const qsizetype size = buffer_.size();
  if (head_ >= size) return false;
  return std::memchr(buffer_.constData() + head_, 0, static_cast<size_t>(size - head_)) != nullptr;
}

void MessageFramer::clear() {
  buffer_.clear();
  head_ = 0;
  partial_ = 0;
  overflowed_ = false;
}
