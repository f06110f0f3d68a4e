#pragma once
// CDevicectlResources: what one run of devicectl holds while a command runs:
// the instance lock, the device store and the device engine over it. main
// owns it; a command opens it when it first needs the devices. It is torn
// down the way the program ends: the engine first (it stops and sends release
// to every online device), then the store (its scratch database is deleted),
// then the lock. Main thread only.

#include <memory>
#include <ostream>

class CDeviceEngine;
class CSingleInstanceLock;
class CSqlManagement;

class CDevicectlResources {
 public:
  CDevicectlResources();
  ~CDevicectlResources();
  CDevicectlResources(const CDevicectlResources&) = delete;
  CDevicectlResources& operator=(const CDevicectlResources&) = delete;

  // Takes the lock that keeps a second program or devicectl off the device
  // ports, then makes the store at its default path and the engine over it
  // (not started). False, with the reason printed, when the lock is held
  // elsewhere or cannot be made (the running program's database is then
  // left alone), or when the store cannot be opened.
  bool Open(std::ostream& err);

  CDeviceEngine& engine() { return *engine_; }
  CSqlManagement& store() { return *store_; }

 private:
  // Destroyed in the reverse order: engine, store, lock.
  std::unique_ptr<CSingleInstanceLock> lock_;
  std::unique_ptr<CSqlManagement> store_;
  std::unique_ptr<CDeviceEngine> engine_;
};
