#pragma once
// Dialog identifiers of the nine pages; the paging controls report with them.

enum PageId : int {
  kStatusPage = 133,
  kManagementPage = 134,
  kBridgePage = 135,
  kRebootPage = 136,
  kUpgradePage = 137,
  kRestorePage = 138,
  kInstallHelpPage = 139,
  kLinksPage = 140,
  kSystemToolPage = 155,
};
