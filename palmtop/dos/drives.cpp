// Resolution of DOS paths inside the drive table, and directory search.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>

#include "palmtop/dos.h"

namespace palmtop::dos {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string Join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// A drive's folder held open, and whether a symbolic link stood at its path
// when it was opened.
class HeldFolder {
 public:
  HeldFolder(std::string path, int fd, bool link) : path_(std::move(path)), fd_(fd), link_(link) {}
  ~HeldFolder() {
    if (fd_ >= 0) close(fd_);
  }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  bool link() const { return link_; }

 private:
  std::string path_;
  int fd_;
  bool link_;
};

constexpr std::size_t HeldFolders = 64;

std::vector<std::unique_ptr<HeldFolder>>& Held() {
  static std::vector<std::unique_ptr<HeldFolder>> held;
  return held;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

int OpenFolder(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The held folder of a drive whose directory is `root` (no final "/"),
// opened now when it is not held yet; nullptr when it cannot be opened.
// `checked`: whether a folder held is first asked if it was removed (a quick
// open that finds nothing in a removed folder goes the checked way next).
const HeldFolder* HoldFolder(std::string_view root, bool checked = true) {
  auto& held = Held();
  for (auto it = held.begin(); it != held.end(); ++it) {
    if ((*it)->path() != root) continue;
    if (!checked) return it->get();
    struct stat info {};
    if (fstat((*it)->fd(), &info) == 0 && info.st_nlink > 0) return it->get();
    // Removed: a folder made again at its path is the drive now, a symbolic
    // link put in place of a folder is not.
    const bool wasLink = (*it)->link();
    const std::string path((*it)->path());
    if (!wasLink && IsLink(path)) return it->get();
    held.erase(it);
    break;
  }
  const std::string path(root);
  const int fd = OpenFolder(path);
  if (fd < 0) return nullptr;
  if (held.size() >= HeldFolders) held.erase(held.begin());
  held.push_back(std::make_unique<HeldFolder>(path, fd, IsLink(path)));
  return held.back().get();
}

std::string_view TrimmedRoot(std::string_view root) {
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  return root;
}

}  // namespace

Anchored Anchor(const std::string& hostPath) {
  const HeldFolder* best = nullptr;
  for (const auto& folder : Held()) {
    const std::string& root = folder->path();
    if (hostPath.size() < root.size() || hostPath.compare(0, root.size(), root) != 0) continue;
    if (hostPath.size() > root.size() && hostPath[root.size()] != '/' && root != "/") continue;
    if (best == nullptr || root.size() > best->path().size()) best = folder.get();
  }
  if (best == nullptr) return {AT_FDCWD, hostPath.c_str()};
  std::size_t skip = best->path().size();
  while (skip < hostPath.size() && hostPath[skip] == '/') ++skip;
  if (skip >= hostPath.size()) return {best->fd(), "."};
  return {best->fd(), hostPath.c_str() + skip};
}

// Every valid 8.3 host name of a directory, sorted by capitals and then by
// host bytes, so the first visible one of each run of equal capitals is the
// one DOS sees; and the stamp the directory had before it was read.
struct Listing {
  struct Candidate {
    // Both fit an 8.3 name and are padded with NUL bytes, which no name
    // holds, so that comparing the arrays orders them as their texts: a
    // listing of 100,000 names makes and compares them without the heap.
    std::array<char, NameLength> capitalBytes{};
    std::array<char, NameLength> hostBytes{};

    static std::string_view Text(const std::array<char, NameLength>& bytes) {
      const auto end = std::find(bytes.begin(), bytes.end(), '\0');
      return {bytes.data(), static_cast<std::size_t>(end - bytes.begin())};
    }
    std::string_view capitals() const { return Text(capitalBytes); }
    std::string_view hostName() const { return Text(hostBytes); }
  };
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
  // Put in order only as far as asked: a search that stops after a few
  // hundred names of 100,000 sorts no more than those. The names before
  // `sorted` are the smallest, in order; the rest are all greater.
  mutable std::vector<Candidate> names;
  mutable std::size_t sorted = 0;

  static bool Before(const Candidate& a, const Candidate& b) {
    // memcmp orders bytes as unsigned, as std::string does.
    const int capitals = std::memcmp(a.capitalBytes.data(), b.capitalBytes.data(), NameLength);
    if (capitals != 0) return capitals < 0;
    return std::memcmp(a.hostBytes.data(), b.hostBytes.data(), NameLength) < 0;
  }
  // The name at `index` in DOS order; `index` below names.size().
  const Candidate& At(std::size_t index) const {
    if (index >= sorted) {
      constexpr std::size_t Step = 256;
      const std::size_t end = std::min(names.size(), std::max({index + 1, 2 * sorted, Step}));
      const auto first = names.begin() + static_cast<std::ptrdiff_t>(sorted);
      const auto middle = names.begin() + static_cast<std::ptrdiff_t>(end);
      if (middle != names.end()) std::nth_element(first, middle, names.end(), Before);
      std::sort(first, middle, Before);
      sorted = end;
    }
    return names[index];
  }
  // Every name in order.
  const std::vector<Candidate>& All() const {
    if (!names.empty()) At(names.size() - 1);
    return names;
  }
};

namespace {

using Candidate = Listing::Candidate;

constexpr std::size_t KeptListings = 64;

uint64_t reads = 0;

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool SameStamp(const Listing& listing, const struct stat& info) {
  return listing.device == info.st_dev && listing.inode == info.st_ino &&
         Same(listing.modified, info.st_mtim) && Same(listing.changed, info.st_ctim);
}

// Whether every later change of the directory is bound to give it another
// stamp. A change sets the change time from the coarse clock (or a finer one
// ahead of it), rounded down to the file system's grain, and nothing else can
// set it: once the coarse clock is past the stamp by more than that grain,
// every later change stamps a later time; until then two changes may share a
// stamp. Asked before the directory is read, so that a change during the
// read counts as later.
bool StampWillChange(const struct stat& info) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  // Whole seconds (two on FAT) where the file system keeps no fraction.
  const int64_t grain = info.st_ctim.tv_nsec == 0 ? 2'000'000'000 : 1'000'000;
  return Nanoseconds(now) > Nanoseconds(info.st_ctim) + grain;
}

// `hostDirectory` and the size its stat gave, which bounds how many names
// it holds (a name takes more than 16 bytes of a directory on the usual file
// systems): room for them all is taken at once, not grown step by step,
// which cost a listing of 100,000 names a fifth of its time.
std::vector<Candidate> ReadNames(const std::string& hostDirectory, off_t size) {
  ++reads;
  constexpr std::size_t MostReserved = std::size_t{1} << 20;
  std::vector<Candidate> result;
  result.reserve(
      std::min(static_cast<std::size_t>(std::max<off_t>(size, 0)) / 16 + 16, MostReserved));
  const Anchored anchored = Anchor(hostDirectory);
  const int fd = openat(anchored.at, anchored.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return result;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), closedir);
  if (!dir) {
    close(fd);
    return result;
  }
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (!IsValidName(name)) continue;
    Candidate& candidate = result.emplace_back();
    std::copy(name.begin(), name.end(), candidate.hostBytes.begin());
    std::transform(name.begin(), name.end(), candidate.capitalBytes.begin(), [](char c) {
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
  }
  return result;
}

// The names of a directory as they are now. A listing is kept while the
// directory keeps its stamp, so that path after path resolved and search
// after search started in a directory of many icons read it once per change.
std::shared_ptr<const Listing> AllNames(const std::string& hostDirectory) {
  static std::unordered_map<std::string, std::shared_ptr<const Listing>> kept;
  struct stat info {};
  const Anchored anchored = Anchor(hostDirectory);
  if (fstatat(anchored.at, anchored.path, &info, 0) != 0 || !S_ISDIR(info.st_mode)) {
    kept.erase(hostDirectory);
    return std::make_shared<const Listing>();
  }
  const auto it = kept.find(hostDirectory);
  if (it != kept.end() && SameStamp(*it->second, info)) return it->second;
  const bool lasting = StampWillChange(info);
  auto listing =
      std::make_shared<const Listing>(Listing{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim,
                                              ReadNames(hostDirectory, info.st_size)});
  if (lasting) {
    if (it == kept.end() && kept.size() >= KeptListings) kept.clear();
    kept[hostDirectory] = listing;
  } else if (it != kept.end()) {
    kept.erase(it);
  }
  return listing;
}

// The positions in `all` of the names whose capitals lie in [from, to).
std::pair<std::size_t, std::size_t> NamesBetween(const Listing& all, std::string_view from,
                                                 std::string_view to) {
  const std::vector<Candidate>& names = all.All();
  auto below = [](const Candidate& c, std::string_view v) { return c.capitals() < v; };
  const auto first = std::lower_bound(names.begin(), names.end(), from, below);
  const auto last = std::lower_bound(first, names.end(), to, below);
  return {static_cast<std::size_t>(first - names.begin()),
          static_cast<std::size_t>(last - names.begin())};
}

// Walks the candidates of `listing` from `from` up to `to` in order and calls
// `take` with each visible entry, one per DOS name, until it answers false.
// Answers how many candidates it went through: up to the end of the run of
// names of the entry taken last.
std::size_t ForEachVisible(const std::string& hostDirectory, const Listing& listing,
                           std::size_t from, std::size_t to,
                           const std::function<bool(std::string_view)>& wanted,
                           const std::function<bool(Entry&&)>& take) {
  to = std::min(to, listing.names.size());
  const Candidate* shown = nullptr;  // the last visible entry's
  for (std::size_t i = from; i < to; ++i) {
    // Those before `i` stay where they are while the rest is put in order.
    const Candidate& candidate = listing.At(i);
    if (shown != nullptr && shown->capitalBytes == candidate.capitalBytes) continue;
    if (!wanted(candidate.capitals())) continue;
    std::optional<Entry> entry = Inspect(Join(hostDirectory, candidate.hostName()));
    if (!entry) continue;
    shown = &candidate;
    entry->name = std::string(candidate.capitals());
    if (!take(std::move(*entry))) {
      ++i;
      while (i < to && listing.At(i).capitalBytes == shown->capitalBytes) ++i;
      return i - from;
    }
  }
  return to > from ? to - from : 0;
}

// The visible entry of `hostDirectory` whose DOS name is `name`.
std::optional<Entry> Lookup(const std::string& hostDirectory, std::string_view name) {
  const std::string capitals = Capitals(name);
  // Capitals sort before small letters, so the name in capitals is the first
  // of its case variants in host order: when it is there it is the one DOS
  // sees, whatever else the directory holds, and the directory is not read.
  if (IsValidName(capitals)) {
    if (std::optional<Entry> entry = Inspect(Join(hostDirectory, capitals))) {
      entry->name = capitals;
      return entry;
    }
  }
  std::optional<Entry> found;
  // Names equal in capitals sort together: the run of `capitals` and nothing else.
  const std::string next = capitals + '\0';
  const std::shared_ptr<const Listing> listing = AllNames(hostDirectory);
  const auto [first, last] = NamesBetween(*listing, capitals, next);
  ForEachVisible(
      hostDirectory, *listing, first, last, [](std::string_view) { return true; },
      [&](Entry&& entry) {
        found = std::move(entry);
        return false;
      });
  return found;
}

Location Fail(PathStatus status) {
  Location location;
  location.status = status;
  return location;
}

}  // namespace

std::optional<Entry> Inspect(const std::string& hostPath) {
  struct stat info {};
  const Anchored anchored = Anchor(hostPath);
  if (fstatat(anchored.at, anchored.path, &info, 0) != 0) return std::nullopt;
  return EntryOf(hostPath, info);
}

std::optional<Entry> EntryOf(const std::string& hostPath, const struct stat& info) {
  Entry entry;
  entry.hostPath = hostPath;
  if (S_ISDIR(info.st_mode)) {
    entry.attributes = AttrDirectory;
    // Mode bits, not access(2): root may write anywhere, DOS may not.
    if ((info.st_mode & S_IWUSR) == 0) entry.attributes |= AttrReadOnly;
  } else if (S_ISREG(info.st_mode)) {
    entry.attributes = AttrArchive;
    if ((info.st_mode & S_IWUSR) == 0) entry.attributes |= AttrReadOnly;
    constexpr auto Largest = std::numeric_limits<uint32_t>::max();
    entry.size =
        info.st_size > static_cast<off_t>(Largest) ? Largest : static_cast<uint32_t>(info.st_size);
  } else {
    return std::nullopt;
  }
  return entry;
}

std::vector<Entry> ListDirectory(const std::string& hostDirectory) {
  std::vector<Entry> entries;
  const std::shared_ptr<const Listing> listing = AllNames(hostDirectory);
  ForEachVisible(
      hostDirectory, *listing, 0, listing->names.size(), [](std::string_view) { return true; },
      [&](Entry&& entry) {
        entries.push_back(std::move(entry));
        return true;
      });
  return entries;
}

namespace {

// A DOS path's drive directory (empty for an unmapped drive), and the path
// after its drive letter.
std::string_view DriveRoot(const DriveTable& drives, int defaultDrive, std::string_view& dosPath) {
  int drive = defaultDrive;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    drive = DriveIndex(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  return TrimmedRoot(DriveDirectory(drives, drive));
}

// Walks the names of a path after its drive: `name` gets each one ("NAME."
// as "NAME"), `up` each "..", and empty names and "." are skipped.
template <class Name, class Up>
void WalkNames(std::string_view dosPath, Name name, Up up) {
  std::size_t start = 0;
  while (start <= dosPath.size()) {
    std::size_t end = start;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    std::string_view part = dosPath.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      up();
      continue;
    }
    if (part.size() > 1 && part.back() == '.' && part.front() != '.') part.remove_suffix(1);
    name(part);
  }
}

// The drive's directory and the names of a DOS path, with "." and ".."
// applied textually: ".." never leaves the root. An empty root for an
// unmapped drive.
struct SplitPath {
  std::string_view root;
  std::vector<std::string_view> names;
  bool wantsDirectory = false;
};

SplitPath Split(const DriveTable& drives, int defaultDrive, std::string_view dosPath) {
  SplitPath split;
  split.root = DriveRoot(drives, defaultDrive, dosPath);
  if (split.root.empty()) return split;
  split.wantsDirectory = !dosPath.empty() && IsSeparator(dosPath.back());
  WalkNames(
      dosPath, [&](std::string_view name) { split.names.push_back(name); },
      [&] {
        if (!split.names.empty()) split.names.pop_back();
      });
  return split;
}

char Capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

int OpenCapitalFile(const DriveTable& drives, int defaultDrive, std::string_view dosPath, int flags,
                    struct stat& info, Waiting waiting) {
  // Made straight from the path's text, with no list of its names: every
  // icon of a grid drawn comes this way.
  const std::string_view root = DriveRoot(drives, defaultDrive, dosPath);
  if (root.empty() || dosPath.empty() || IsSeparator(dosPath.back())) return -1;
  std::string relative;
  relative.reserve(dosPath.size());
  WalkNames(
      dosPath,
      [&](std::string_view name) {
        if (!relative.empty()) relative += '/';
        std::transform(name.begin(), name.end(), std::back_inserter(relative), Capital);
      },
      [&] {
        const std::size_t slash = relative.rfind('/');
        relative.resize(slash == std::string::npos ? 0 : slash);
      });
  if (relative.empty()) return -1;
  // Names in capitals sort before their case variants, so a host name in
  // capitals, when it is there, is the one DOS sees.
  for (std::size_t start = 0; start < relative.size();) {
    const std::size_t slash = std::min(relative.find('/', start), relative.size());
    if (!IsValidName(std::string_view(relative).substr(start, slash - start))) return -1;
    start = slash + 1;
  }
  const HeldFolder* folder = HoldFolder(root, false);
  if (folder == nullptr) return -1;
  int fd;
  do {
    fd = openat(folder->fd(), relative.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      (waiting == Waiting::Restored && !Blocking(fd, flags))) {
    close(fd);
    return -1;
  }
  return fd;
}

Location Resolve(const DriveTable& drives, int defaultDrive, std::string_view dosPath) {
  const SplitPath split = Split(drives, defaultDrive, dosPath);
  const std::string_view root = split.root;
  if (root.empty()) return Fail(PathStatus::NoDirectory);
  HoldFolder(root);
  const std::vector<std::string_view>& names = split.names;
  const bool wantsDirectory = split.wantsDirectory;

  Location location;
  location.hostDirectory = std::string(root);
  if (names.empty()) {
    std::optional<Entry> entry = Inspect(location.hostDirectory);
    if (!entry || (entry->attributes & AttrDirectory) == 0) return Fail(PathStatus::NoDirectory);
    location.status = PathStatus::Exists;
    location.hostPath = location.hostDirectory;
    location.attributes = entry->attributes;
    return location;
  }
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    std::optional<Entry> entry = Lookup(location.hostDirectory, names[i]);
    if (!entry || (entry->attributes & AttrDirectory) == 0) return Fail(PathStatus::NoDirectory);
    location.hostDirectory = std::move(entry->hostPath);
  }
  const std::string_view last = names.back();
  location.name = std::string(last);
  if (std::optional<Entry> entry = Lookup(location.hostDirectory, last)) {
    if (wantsDirectory && (entry->attributes & AttrDirectory) == 0) {
      return Fail(PathStatus::NoDirectory);
    }
    location.status = PathStatus::Exists;
    location.hostPath = std::move(entry->hostPath);
    location.attributes = entry->attributes;
    location.size = entry->size;
    return location;
  }
  if (wantsDirectory) return Fail(PathStatus::NoDirectory);
  if (!IsValidName(last)) {
    location.status = PathStatus::BadName;
    return location;
  }
  location.status = PathStatus::Missing;
  location.hostPath = Join(location.hostDirectory, last);
  return location;
}

bool SearchFinds(const Search& search, const Entry& entry) {
  constexpr uint16_t Special = AttrHidden | AttrSystem | AttrDirectory;
  return (entry.attributes & Special & ~search.attributes) == 0 &&
         MatchesWildcard(search.wildcard, entry.name);
}

PathStatus StartSearch(const DriveTable& drives, int defaultDrive, std::string_view pattern,
                       uint16_t attributes, Search& search) {
  // The directory keeps its last separator ("C:\" stays the root) or, without
  // one, is the drive alone ("C:*.ICN") or nothing (the default drive).
  const std::size_t separator = pattern.find_last_of("\\/");
  const std::size_t length = separator != std::string_view::npos        ? separator + 1
                             : pattern.size() >= 2 && pattern[1] == ':' ? 2
                                                                        : 0;
  const std::string_view directory = pattern.substr(0, length);
  const std::string_view wildcard = pattern.substr(directory.size());
  const Location location = Resolve(drives, defaultDrive, directory);
  if (location.status != PathStatus::Exists) return location.status;
  if ((location.attributes & AttrDirectory) == 0) return PathStatus::NoDirectory;
  search.hostDirectory = location.hostPath;
  search.wildcard = Capitals(wildcard);
  search.attributes = attributes;
  search.listing = AllNames(search.hostDirectory);
  return PathStatus::Exists;
}

std::optional<Entry> NextMatch(const Search& search, std::size_t& position) {
  if (search.wildcard.empty() || !search.listing) return std::nullopt;
  const Listing& all = *search.listing;
  if (position >= all.names.size()) return std::nullopt;
  std::optional<Entry> found;
  // A name's visibility depends on its whole run of case variants, so the
  // candidates are filtered by name first and by attributes only once visible.
  position += ForEachVisible(
      search.hostDirectory, all, position, all.names.size(),
      [&](std::string_view capitals) { return MatchesWildcard(search.wildcard, capitals); },
      [&](Entry&& entry) {
        if (!SearchFinds(search, entry)) return true;
        found = std::move(entry);
        return false;
      });
  return found;
}

uint64_t DirectoryReads() {
  return reads;
}

std::optional<std::string> ResolveProgram(const DriveTable& drives, int defaultDrive,
                                          std::string_view dosPath) {
  Location location = Resolve(drives, defaultDrive, dosPath);
  if (location.status != PathStatus::Exists || (location.attributes & AttrDirectory) != 0) {
    return std::nullopt;
  }
  return std::move(location.hostPath);
}

}  // namespace palmtop::dos
