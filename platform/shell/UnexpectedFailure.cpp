/*
 * Rethrows the held exception, which must not be null, to sort it by type; bad_alloc comes before
 * its base, std::exception, which would otherwise catch it.
 */
#include "platform/shell/UnexpectedFailure.h"

#include <new>

namespace vistrel {

std::string unexpectedFailureReason(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "not enough memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown failure";
    }
}

}  // namespace vistrel
