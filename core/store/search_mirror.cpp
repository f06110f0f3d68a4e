/*
 * Keeps every ap_info row's folded search text in one string with an ID-sorted entry table, and
 * answers Matching with a substring search over it. The update hook feeds MarkChanged or
 * MarkAllChanged. Refresh then picks ReadAll, which pulls every row through search_mirror_add, or
 * ReadChanged, which reads only the changed IDs and appends their texts. Any failed read leaves
 * allChanged_ set, so the next Refresh starts over.
 */
#include "store/search_mirror.h"

#include <algorithm>
#include <cstdint>

#include "store/device_list_query.h"
#include "store/search_functions.h"
#include "store/sqlite_database.h"

namespace {

// Past this share of changed rows, one pass over the search index is cheaper
// than a lookup per row.
constexpr std::size_t kReadAllShare = 4;
// IDs spread wider than this many per row are sorted by comparison.
constexpr std::size_t kDenseSpan = 4;

}  // namespace

void SearchMirror::MarkChanged(int64_t id) {
  if (allChanged_) return;
  changed_.push_back(id);
  // Keepalives change the same rows again and again between two searches.
  if (changed_.size() > entries_.size() / kReadAllShare) {
    ForgetDuplicateChanges();
    if (changed_.size() > entries_.size() / kReadAllShare) MarkAllChanged();
  }
}

void SearchMirror::MarkAllChanged() {
  allChanged_ = true;
  changed_.clear();
  changed_.shrink_to_fit();
}

void SearchMirror::ForgetDuplicateChanges() {
  std::sort(changed_.begin(), changed_.end());
  changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
}

Status SearchMirror::Refresh(SqliteDatabase& database) {
  auto version = database.Statement("PRAGMA data_version");
  if (!version || version->Step() != SqliteStatement::StepResult::kRow) {
    MarkAllChanged();
    return Status::Failure(database.LastError());
  }
  const int64_t dataVersion = version->ColumnInt(0);
  // A new data_version means another connection committed. Unused bytes above half the buffer also
  // force a full read, which rebuilds texts_ compactly.
  if (dataVersion != dataVersion_ || unusedBytes_ > texts_.size() / 2) MarkAllChanged();
  const Status read = allChanged_ ? ReadAll(database) : ReadChanged(database);
  if (!read) {
    MarkAllChanged();
    return read;
  }
  dataVersion_ = dataVersion;
  allChanged_ = false;
  changed_.clear();
  return {};
}

std::size_t SearchMirror::Append(std::string_view text) {
  const std::size_t offset = texts_.size();
  texts_ += text;
  // Only the appended bytes are folded; the earlier texts are folded already.
  FoldAsciiLetters(texts_.data() + offset, texts_.size() - offset);
  return offset;
}

Status SearchMirror::ReadAll(SqliteDatabase& database) {
  entries_.clear();
  texts_.clear();
  unusedBytes_ = 0;
  // The search index holds every row's text: reading it is far cheaper than
  // walking the table's wide rows. Its order is the texts', not the IDs'.
  auto all = database.Statement(std::string("SELECT count(search_mirror_add(?1,ID,search_text)) "
                                            "FROM ap_info INDEXED BY ") +
                                kSearchIndex);
  // Stepping the count once calls AddRow for every index row with its raw text, and the whole
  // buffer is folded in one pass afterwards.
  if (!all || !all->BindPointer(1, this, kSearchMirrorPointer) ||
      all->Step() != SqliteStatement::StepResult::kRow) {
    entries_.clear();
    texts_.clear();
    return Status::Failure(database.LastError());
  }
  FoldAsciiLetters(texts_.data(), texts_.size());
  SortById();
  LayOutTextsById();
  return {};
}

void SearchMirror::AddRow(int64_t id, std::string_view text) {
  entries_.push_back({id, texts_.size(), text.size()});
  texts_ += text;
}

void SearchMirror::SortById() {
  if (entries_.empty()) return;
  const auto [lowest, highest] =
      std::minmax_element(entries_.begin(), entries_.end(),
                          [](const Entry& left, const Entry& right) { return left.id < right.id; });
  const int64_t first = lowest->id;
  // For example, IDs 5..104 over 100 entries give a span of 100, within 4×100, so they are placed
  // by ID. IDs 1 and 1000 over 2 entries give a span of 1000, above 8, so they are sorted.
  const auto span = static_cast<std::size_t>(highest->id - first) + 1;
  // IDs are given out one after another, so they are mostly dense: place
  // each by its ID rather than compare them.
  if (span > kDenseSpan * entries_.size()) {
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& left, const Entry& right) { return left.id < right.id; });
    return;
  }
  constexpr std::size_t kNoRow = SIZE_MAX;
  // SIZE_MAX as an offset marks an empty slot; no real text can start there.
  std::vector<Entry> placed(span, Entry{0, kNoRow, 0});
  for (const Entry& entry : entries_) placed[static_cast<std::size_t>(entry.id - first)] = entry;
  std::size_t kept = 0;
  for (const Entry& entry : placed) {
    if (entry.offset != kNoRow) entries_[kept++] = entry;
  }
}

void SearchMirror::LayOutTextsById() {
  std::string laidOut;
  laidOut.reserve(texts_.size());
  for (Entry& entry : entries_) {
    const std::size_t offset = laidOut.size();
    // Copies each text in ID order and rebases its offset into the new buffer.
    laidOut.append(texts_, entry.offset, entry.length);
    entry.offset = offset;
  }
  texts_.swap(laidOut);
}

Status SearchMirror::ReadChanged(SqliteDatabase& database) {
  // Sorting and deduplicating first reads each ID once and visits the IDs in rising order.
  ForgetDuplicateChanges();
  auto byId = database.Statement("SELECT search_text FROM ap_info WHERE ID=?1");
  if (!byId) return Status::Failure(database.LastError());
  for (const int64_t id : changed_) {
    byId->Reset();
    if (!byId->Bind(1, id)) return Status::Failure(database.LastError());
    const SqliteStatement::StepResult step = byId->Step();
    if (step == SqliteStatement::StepResult::kError) return Status::Failure(database.LastError());
    auto at =
        std::lower_bound(entries_.begin(), entries_.end(), id,
                         [](const Entry& entry, int64_t wanted) { return entry.id < wanted; });
    const bool held = at != entries_.end() && at->id == id;
    // The old text's bytes stay in texts_ and count as unused, whether the row was updated or
    // deleted.
    if (held) unusedBytes_ += at->length;
    // No row means the device was deleted: its entry is removed, and an ID never held is skipped.
    if (step == SqliteStatement::StepResult::kDone) {
      if (held) entries_.erase(at);
      continue;
    }
    const std::string_view text = byId->ColumnText(0);
    const Entry entry{id, Append(text), text.size()};
    // Inserting at the lower_bound position keeps entries_ sorted by ID for later lookups.
    if (held) {
      *at = entry;
    } else {
      entries_.insert(at, entry);
    }
  }
  return {};
}

std::vector<int64_t> SearchMirror::Matching(std::string_view text) const {
  const std::string needle = FoldedSearchText(text);
  const std::string_view texts(texts_);
  std::vector<int64_t> ids;
  for (const Entry& entry : entries_) {
    // needle is folded like the stored texts, so the match ignores ASCII case. An empty text
    // matches every entry.
    if (texts.substr(entry.offset, entry.length).find(needle) != std::string_view::npos) {
      ids.push_back(entry.id);
    }
  }
  return ids;
}
