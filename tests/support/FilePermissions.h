#pragma once
// Holds the calling thread to the permission bits of files and folders even
// when the tests run as root (as CI does): while the object lives, the
// capabilities that let root write into a read-only folder or read a file
// nobody may read (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) are out of the
// thread's effective set; they come back at its end. Capabilities are a
// thread's own, so only what this thread does is held to the bits, and an
// unprivileged user, who never has them, is held to them anyway.
//
//   testsupport::PermissionBitsHold hold;
//   ASSERT_TRUE(hold.ok());
//   ... a save into a folder of mode 0555 fails as it would for any user

namespace testsupport {

class PermissionBitsHold {
 public:
  PermissionBitsHold();
  ~PermissionBitsHold();
  PermissionBitsHold(const PermissionBitsHold&) = delete;
  PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;
  // The thread now has neither capability.
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool dropped_ = false;
  unsigned effective_[2] = {0, 0};  // the effective set before, to restore
};

}  // namespace testsupport
