/*
 * Turns any exception a command throws into one CP932 message for showError, and ends error-box
 * text with a period.
 */
#include "base/command_error.h"

#include <new>

QByteArray errorBoxText(const QByteArray& message) {
  // The byte is compared as unsigned because bytes above 0x7F would be negative as char, and then
  // they would never get a period.
  if (!message.isEmpty() && static_cast<unsigned char>(message.back()) > '.')
    return message + '.';
  return message;
}

bool guarded(const std::function<void()>& command,
             const std::function<void(const QByteArray&)>& showError) {
  QByteArray message;
  try {
    command();
    return true;
  } catch (const CommandError& e) {
    message = e.message();
  } catch (const std::bad_alloc&) {
    message = "Out of memory";
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown error";
  }
  try {
    showError(message);
  } catch (...) {
    // Nothing more can be shown; never let it reach the event loop.
  }
  return false;
}
