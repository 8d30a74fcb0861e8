/*
 * Keeps the one table that the notice calls go through.
 */
#include "host/change_notice.h"

namespace host {

const ChangeNoticeCalls& ChangeNotices() {
  // Filled on the first call only, so the returned reference stays valid.
  static const ChangeNoticeCalls calls = PlatformChangeNotices();
  return calls;
}

}  // namespace host
