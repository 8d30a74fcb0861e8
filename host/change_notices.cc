/*
 * Hands out the host's own notice calls, fetched once at first use.
 */
#include "host/change_watch.h"

namespace host {

const ChangeNoticeCalls& ChangeNotices() {
  static const ChangeNoticeCalls calls = PlatformChangeNotices();
  return calls;
}

}  // namespace host
