#pragma once
// A command that cannot go on raises CommandError; the command's edge
// (guarded()) catches it and shows the error box. No exception ever
// crosses Qt's event loop.
#include <QByteArray>

#include <exception>
#include <functional>

class CommandError : public std::exception {
 public:
  explicit CommandError(QByteArray message) : message_(std::move(message)) {}
  // The message as CP932 bytes, as the error box shows it.
  const QByteArray& message() const { return message_; }
  const char* what() const noexcept override { return message_.constData(); }

 private:
  QByteArray message_;
};

// The error box's text: the message, with a "." added when its last
// character sorts after "." (so "…ません" gets one, "…。" too, "…." none).
QByteArray errorBoxText(const QByteArray& message);

// Runs a command; any exception it raises is handed to showError (with the
// message as CP932 bytes) instead of escaping. Returns false when it failed.
bool guarded(const std::function<void()>& command,
             const std::function<void(const QByteArray&)>& showError);
