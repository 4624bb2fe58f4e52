// Packs cooked assets into the game's zip packages, every entry AES-256 encrypted with the package
// password, and reads them back for checks.
//
//   yl_pack pack <out> <manifest>   manifest: one "<entry name>\t<file path>" per line
//   yl_pack list <package>          prints the entry names, one per line
//   yl_pack cat <package> <entry>   writes the decrypted entry to standard output
//
// The password comes from the environment variable YL_PACK_PASSWORD so that it never shows up in
// process listings or build logs.
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& msg) {
  std::cerr << "yl_pack: " << msg << "\n";
  return 1;
}

const char* Password() {
  const char* pw = std::getenv("YL_PACK_PASSWORD");
  return (pw && *pw) ? pw : nullptr;
}

int Pack(const std::string& out, const std::string& manifest) {
  const char* pw = Password();
  if (!pw) return Fail("YL_PACK_PASSWORD is not set");

  std::ifstream in(manifest);
  if (!in) return Fail("cannot read manifest " + manifest);
  std::vector<std::pair<std::string, std::string>> entries;
  std::set<std::string> seen;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    auto tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
      return Fail(manifest + ":" + std::to_string(lineNo) + ": expected <name>\\t<path>");
    std::string name = line.substr(0, tab);
    if (!seen.insert(name).second)
      return Fail(manifest + ":" + std::to_string(lineNo) + ": duplicate entry " + name);
    entries.emplace_back(name, line.substr(tab + 1));
  }

  // Written beside the target and renamed over it, so a failed run never leaves half a package.
  std::string tmp = out + ".tmp";
  std::remove(tmp.c_str());
  int err = 0;
  zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string msg = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return Fail("cannot create " + tmp + ": " + msg);
  }
  for (const auto& [name, path] : entries) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_file_create(path.c_str(), 0, -1, &ze);
    if (!src) {
      std::string msg = zip_error_strerror(&ze);
      zip_error_fini(&ze);
      zip_discard(za);
      return Fail("cannot read " + path + " (entry " + name + "): " + msg);
    }
    zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
      zip_source_free(src);
      std::string msg = zip_strerror(za);
      zip_discard(za);
      return Fail("cannot add " + name + ": " + msg);
    }
    if (zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256, pw) < 0) {
      std::string msg = zip_strerror(za);
      zip_discard(za);
      return Fail("cannot encrypt " + name + ": " + msg);
    }
  }
  if (zip_close(za) < 0) {
    std::string msg = zip_strerror(za);
    zip_discard(za);
    std::remove(tmp.c_str());
    return Fail("cannot write " + tmp + ": " + msg);
  }
  if (entries.empty()) {
    // libzip writes nothing for an empty archive; the game still expects the file.
    std::ofstream(tmp, std::ios::binary).write("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) return Fail("cannot rename " + tmp + " to " + out);
  return 0;
}

zip_t* OpenRead(const std::string& pkg) {
  int err = 0;
  zip_t* za = zip_open(pkg.c_str(), ZIP_RDONLY, &err);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    Fail("cannot open " + pkg + ": " + zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return nullptr;
  }
  if (const char* pw = Password()) zip_set_default_password(za, pw);
  return za;
}

int List(const std::string& pkg) {
  zip_t* za = OpenRead(pkg);
  if (!za) return 1;
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (name) std::cout << name << "\n";
  }
  zip_discard(za);
  return 0;
}

int Cat(const std::string& pkg, const std::string& entry) {
  zip_t* za = OpenRead(pkg);
  if (!za) return 1;
  zip_file_t* zf = zip_fopen(za, entry.c_str(), 0);
  if (!zf) {
    std::string msg = zip_strerror(za);
    zip_discard(za);
    return Fail("cannot open entry " + entry + " of " + pkg + ": " + msg);
  }
  char buf[65536];
  zip_int64_t got;
  while ((got = zip_fread(zf, buf, sizeof buf)) > 0) std::fwrite(buf, 1, static_cast<size_t>(got), stdout);
  bool bad = got < 0;
  std::string msg = bad ? zip_file_strerror(zf) : "";
  zip_fclose(zf);
  zip_discard(za);
  if (bad) return Fail("cannot read entry " + entry + " of " + pkg + ": " + msg);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 3 && a[0] == "pack") return Pack(a[1], a[2]);
  if (a.size() == 2 && a[0] == "list") return List(a[1]);
  if (a.size() == 3 && a[0] == "cat") return Cat(a[1], a[2]);
  std::cerr << "usage: yl_pack pack <out> <manifest> | list <package> | cat <package> <entry>\n"
               "       (password in YL_PACK_PASSWORD)\n";
  return 2;
}
