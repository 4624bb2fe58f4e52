// libcurl opened the first time the game asks for something over the network. Linked, it brings
// some thirty libraries (TLS, Kerberos, LDAP...) that the loader maps and binds before main, on
// every start; most runs only read local files. These definitions stand in for the few functions
// the web client calls and forward to the library once it is open.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

#include "engine/core/Log.h"

namespace {

struct Curl {
  bool ok = false;
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_cleanup)(CURLM*);
};

template <class F> bool Bind(void* lib, F& f, const char* name) {
  f = reinterpret_cast<F>(::dlsym(lib, name));
  return f != nullptr;
}

// Null when the library is missing: requests then fail with a line, the game goes on offline.
const Curl* Lib() {
  static const Curl curl = [] {
    Curl c{};
    void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      yl::LogError("web: cannot open libcurl.so.4 ({}); no network requests", ::dlerror());
      return c;
    }
    c.ok = Bind(lib, c.global_init, "curl_global_init") && Bind(lib, c.easy_init, "curl_easy_init") &&
           Bind(lib, c.easy_setopt, "curl_easy_setopt") && Bind(lib, c.easy_getinfo, "curl_easy_getinfo") &&
           Bind(lib, c.easy_cleanup, "curl_easy_cleanup") && Bind(lib, c.easy_strerror, "curl_easy_strerror") &&
           Bind(lib, c.multi_init, "curl_multi_init") && Bind(lib, c.multi_add_handle, "curl_multi_add_handle") &&
           Bind(lib, c.multi_remove_handle, "curl_multi_remove_handle") &&
           Bind(lib, c.multi_perform, "curl_multi_perform") && Bind(lib, c.multi_info_read, "curl_multi_info_read") &&
           Bind(lib, c.multi_cleanup, "curl_multi_cleanup");
    if (!c.ok) yl::LogError("web: libcurl.so.4 lacks a function the game needs; no network requests");
    return c;
  }();
  return curl.ok ? &curl : nullptr;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const Curl* c = Lib();
  return c ? c->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  const Curl* c = Lib();
  return c ? c->easy_init() : nullptr;
}

// The one argument's type follows from the option's range, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* h, CURLoption option, ...) {
  const Curl* c = Lib();
  if (!c || !h) return CURLE_BAD_FUNCTION_ARGUMENT;
  va_list ap;
  va_start(ap, option);
  CURLcode r;
  if (option < CURLOPTTYPE_OBJECTPOINT) r = c->easy_setopt(h, option, va_arg(ap, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) r = c->easy_setopt(h, option, va_arg(ap, curl_off_t));
  else r = c->easy_setopt(h, option, va_arg(ap, void*));
  va_end(ap);
  return r;
}

CURLcode curl_easy_getinfo(CURL* h, CURLINFO info, ...) {
  const Curl* c = Lib();
  if (!c || !h) return CURLE_BAD_FUNCTION_ARGUMENT;
  va_list ap;
  va_start(ap, info);
  CURLcode r = c->easy_getinfo(h, info, va_arg(ap, void*));
  va_end(ap);
  return r;
}

void curl_easy_cleanup(CURL* h) {
  if (const Curl* c = Lib(); c && h) c->easy_cleanup(h);
}

const char* curl_easy_strerror(CURLcode code) {
  const Curl* c = Lib();
  return c ? c->easy_strerror(code) : "libcurl is not available";
}

CURLM* curl_multi_init() {
  const Curl* c = Lib();
  return c ? c->multi_init() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* m, CURL* h) {
  const Curl* c = Lib();
  return c && m && h ? c->multi_add_handle(m, h) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* m, CURL* h) {
  const Curl* c = Lib();
  return c && m && h ? c->multi_remove_handle(m, h) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* m, int* running) {
  const Curl* c = Lib();
  if (!c || !m) {
    if (running) *running = 0;
    return CURLM_BAD_HANDLE;
  }
  return c->multi_perform(m, running);
}

CURLMsg* curl_multi_info_read(CURLM* m, int* left) {
  const Curl* c = Lib();
  if (!c || !m) {
    if (left) *left = 0;
    return nullptr;
  }
  return c->multi_info_read(m, left);
}

CURLMcode curl_multi_cleanup(CURLM* m) {
  const Curl* c = Lib();
  return c && m ? c->multi_cleanup(m) : CURLM_BAD_HANDLE;
}

}  // extern "C"
