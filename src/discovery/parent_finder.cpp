/*
 * Wraps one Browser, stops it at the first found parent that matches, and emits found() once;
 * done_ silences later unavailable() reports.
 */
#include "discovery/parent_finder.h"

namespace discovery {

ParentFinder::ParentFinder(QObject* parent) : QObject(parent) {
  connect(&browser_, &Browser::parentFound, this, &ParentFinder::consider);
  connect(&browser_, &Browser::unavailable, this,
          [this](Browser::Unavailable, const QString& detail) {
            if (!done_) emit unavailable(detail);
          });
}

bool ParentFinder::find(const QString& name) {
  name_ = name;
  done_ = false;
  return browser_.start();
}

void ParentFinder::consider(const Parent& parent) {
  // The wanted name also goes through lanText, so it compares like the bounded name.
  if (done_ || (!name_.isEmpty() && parent.name != lanText(name_))) return;
  done_ = true;
  const Parent chosen = parent;  // the browser's own copy goes with stop()
  browser_.stop();
  emit found(chosen);
}

}  // namespace discovery
