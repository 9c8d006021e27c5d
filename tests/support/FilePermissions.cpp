/*
 * The constructor notes the thread's effective capabilities, clears the two override bits and
 * reads the set back, so ok_ rests on what the kernel reports; the destructor restores the noted
 * set. Both act on the thread that runs them, so the object must be made and destroyed on one
 * thread.
 */
#include "support/FilePermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The glibc has no wrapper for these; the raw calls act on the calling
// thread only, which is what is wanted here.
bool ThreadCaps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetThreadCaps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capset, &header, data) == 0;
}

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

PermissionBitsHold::PermissionBitsHold() {
  __user_cap_data_struct data[2] = {};
  if (!ThreadCaps(data)) return;
  effective_[0] = data[0].effective;
  effective_[1] = data[1].effective;
  // With neither bit set there is nothing to drop, and dropped_ stays false so the destructor
  // changes nothing.
  if ((data[0].effective & kOverrides) == 0) {
    ok_ = true;
    return;
  }
  // Only the effective set shrinks; the permitted set keeps the bits, which is what lets the
  // destructor raise them again.
  data[0].effective &= ~kOverrides;
  if (!SetThreadCaps(data)) return;
  dropped_ = true;
  __user_cap_data_struct now[2] = {};
  ok_ = ThreadCaps(now) && (now[0].effective & kOverrides) == 0;
}

PermissionBitsHold::~PermissionBitsHold() {
  if (!dropped_) return;
  __user_cap_data_struct data[2] = {};
  if (!ThreadCaps(data)) return;
  data[0].effective = effective_[0];
  data[1].effective = effective_[1];
  SetThreadCaps(data);
}

}  // namespace testsupport
