/*
 * Takes the instance lock, then builds the store and the engine over it, and undoes them engine
 * first.
 */
#include "cli/devicectl_resources.h"

#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "util/single_instance.h"

CDevicectlResources::CDevicectlResources() = default;

CDevicectlResources::~CDevicectlResources() {
  engine_.reset();
  store_.reset();
}

bool CDevicectlResources::Open(std::ostream& err) {
  // Repeat calls after a success return at once; after a failure the lock is made afresh.
  if (engine_) return true;
  lock_ = std::make_unique<CSingleInstanceLock>();
  switch (lock_->state()) {
    case CSingleInstanceLock::State::kHeld:
      store_ = std::make_unique<CSqlManagement>(CSqlManagement::DefaultDatabasePath());
      engine_ = std::make_unique<CDeviceEngine>(*store_);
      return true;
    case CSingleInstanceLock::State::kHeldElsewhere:
      err << "devicectl: the program or another devicectl is running; stop it first\n";
      return false;
    case CSingleInstanceLock::State::kFailed:
      // kFailed falls through to print the lock's own error.
      break;
  }
  err << "devicectl: " << lock_->Error() << "\n";
  return false;
}
