#pragma once
// Tells the user of a failure where no terminal is watching, as at log-on.
// The desktop's notifications stand behind it in vistrel-logon; tests record.

#include <string>

namespace vistrel {

class FailureNotifier {
public:
    virtual ~FailureNotifier() = default;
    // summary: one short line; body: the failure in the failed program's own words.
    virtual void notify(const std::string& summary, const std::string& body) = 0;
};

}  // namespace vistrel
