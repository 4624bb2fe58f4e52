// The activity over JNI: requests become calls of the activity's Java methods; the activity's
// glue answers through the native methods of org.yenlo.ovraksdk.OvrakBridge below.
//
//   package org.yenlo.ovraksdk;
//   public final class OvrakBridge {
//     public static native void nativeSetActivity(android.app.Activity activity);  // optional
//     public static native void nativeSendMessage(String object, String method, String json);
//   }
//
// Strings cross in standard UTF-8 (through byte arrays: JNI's own string calls use a modified
// UTF-8 that splits characters outside the BMP). Bools go as boxed java.lang.Boolean.
#include <jni.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if defined(__ANDROID__)
#include <SDL_system.h>
#endif

#include "engine/core/Engine.h"
#include "game/platform/JavaActivity.h"
#include "game/platform/OvrakSupportAndroid.h"

namespace ovraksdk {
namespace {

std::mutex g_mu;
// The VM is one per process and can be kept, whereas a JNIEnv belongs to a single thread and has
// to be looked up on the thread that uses it.
JavaVM* g_vm = nullptr;
// A local reference would die when the native call that received it returns; this one has to last
// until the activity is replaced.
jobject g_activity = nullptr;  // global reference

// The calling thread's environment, attaching it to the VM when needed.
JNIEnv* CurrentEnv() {
  // There is no VM until SetActivity or the first nativeSendMessage has stored one.
  if (!g_vm) return nullptr;
  JNIEnv* env = nullptr;
  jint r = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (r == JNI_EDETACHED) {
#if defined(__ANDROID__)
    // Android's jni.h declares the first parameter as JNIEnv**, the desktop JDK's as void**, hence
    // the two forms of the same call.
    if (g_vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
  } else if (r != JNI_OK) {
    return nullptr;
  }
  return env;
}

// Returns true if a Java exception was pending. It has to be cleared before further work, since
// most JNI calls are not allowed while one is pending.
bool ClearException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  return true;
}

// Builds the string with Java's String(byte[], String) constructor. The result is a local
// reference that the caller deletes.
jstring ToJString(JNIEnv* env, const std::string& s) {
  jbyteArray bytes = env->NewByteArray(static_cast<jsize>(s.size()));
  if (!bytes) return nullptr;
  env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(s.size()), reinterpret_cast<const jbyte*>(s.data()));
  jclass strCls = env->FindClass("java/lang/String");
  jmethodID ctor = strCls ? env->GetMethodID(strCls, "<init>", "([BLjava/lang/String;)V") : nullptr;
  // The charset name is plain ASCII, which reads the same in modified and standard UTF-8, so the
  // simple call will do here.
  jstring charset = env->NewStringUTF("UTF-8");
  jstring out = nullptr;
  if (ctor && charset) out = static_cast<jstring>(env->NewObject(strCls, ctor, bytes, charset));
  ClearException(env);
  // Local references are freed by themselves only on return to Java. A native thread attached by
  // CurrentEnv has no such return, so they would pile up with each call.
  if (charset) env->DeleteLocalRef(charset);
  if (strCls) env->DeleteLocalRef(strCls);
  env->DeleteLocalRef(bytes);
  return out;
}

// Encodes through String.getBytes, so a character outside the BMP arrives as its four standard
// bytes rather than six. A null string and an empty one both come out empty.
std::string ToStdString(JNIEnv* env, jstring s) {
  if (!s) return {};
  jclass strCls = env->GetObjectClass(s);
  jmethodID getBytes = env->GetMethodID(strCls, "getBytes", "(Ljava/lang/String;)[B");
  jstring charset = env->NewStringUTF("UTF-8");
  std::string out;
  if (getBytes && charset) {
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(s, getBytes, charset));
    // The exception check comes first, because the result of a call that threw must not be used.
    if (!ClearException(env) && bytes) {
      jsize n = env->GetArrayLength(bytes);
      out.resize(static_cast<size_t>(n));
      env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(out.data()));
      env->DeleteLocalRef(bytes);
    }
  }
  ClearException(env);
  if (charset) env->DeleteLocalRef(charset);
  env->DeleteLocalRef(strCls);
  return out;
}

// The Java side expects an object, not a primitive boolean. Returns a local reference that the
// caller deletes.
jobject BoxBoolean(JNIEnv* env, bool b) {
  jclass cls = env->FindClass("java/lang/Boolean");
  if (!cls) return nullptr;
  jmethodID valueOf = env->GetStaticMethodID(cls, "valueOf", "(Z)Ljava/lang/Boolean;");
  jobject out = valueOf ? env->CallStaticObjectMethod(cls, valueOf, static_cast<jboolean>(b ? JNI_TRUE : JNI_FALSE))
                        : nullptr;
  ClearException(env);
  env->DeleteLocalRef(cls);
  return out;
}

class JniActivity : public JavaActivity {
 public:
  // Finds the Java method by its name and a signature built from the arguments, converts the
  // arguments, and calls it. Returns false when there is no environment or activity, no matching
  // method, a failed conversion, or an exception thrown by the method.
  bool Call(const std::string& method, const std::vector<JavaArg>& args) override {
    JNIEnv* env = CurrentEnv();
    jobject activity = nullptr;
    {
      std::lock_guard lk(g_mu);
      activity = g_activity;
    }
    if (!env || !activity) return false;

    std::string sig = "(";
    // A Null argument counts as a String. For example, a String followed by a Boolean gives
    // "(Ljava/lang/String;Ljava/lang/Boolean;)V". The match is exact, so a Java method taking a
    // primitive boolean or returning a value is not found.
    for (auto& a : args) sig += a.kind == JavaArg::Kind::Boolean ? "Ljava/lang/Boolean;" : "Ljava/lang/String;";
    sig += ")V";
    jclass cls = env->GetObjectClass(activity);
    jmethodID m = env->GetMethodID(cls, method.c_str(), sig.c_str());
    env->DeleteLocalRef(cls);
    if (!m) {
      ClearException(env);  // NoSuchMethodError
      return false;
    }

    std::vector<jvalue> values(args.size());
    std::vector<jobject> locals;
    bool ok = true;
    for (size_t i = 0; i < args.size(); ++i) {
      jobject o = nullptr;
      switch (args[i].kind) {
        case JavaArg::Kind::String: o = ToJString(env, args[i].text); ok = ok && o; break;
        // Stays null on purpose and leaves ok alone, which tells it apart from a conversion that
        // failed.
        case JavaArg::Kind::Null: break;
        case JavaArg::Kind::Boolean: o = BoxBoolean(env, args[i].flag); ok = ok && o; break;
      }
      values[i].l = o;
      if (o) locals.push_back(o);
    }
    // A failed conversion stops the call, so the method doesn't receive a null where a value was
    // meant.
    if (ok) {
      env->CallVoidMethodA(activity, m, values.data());
      ok = !ClearException(env);
    }
    // Runs whether or not the call was made, as some arguments may have been converted before
    // another failed.
    for (jobject o : locals) env->DeleteLocalRef(o);
    return ok;
  }
};

// Replaces the stored activity with its own global reference; null just drops the old one. The
// mutex is taken here, so callers must not already hold it.
void SetActivity(JNIEnv* env, jobject activity) {
  std::lock_guard lk(g_mu);
  if (!g_vm) env->GetJavaVM(&g_vm);
  if (g_activity) env->DeleteGlobalRef(g_activity);
  g_activity = activity ? env->NewGlobalRef(activity) : nullptr;
}

}  // namespace

std::unique_ptr<JavaActivity> CreateCurrentActivity() {
#if defined(__ANDROID__)
  bool have = false;
  {
    // Held just for the look: SetActivity below locks the same mutex, which is not recursive.
    std::lock_guard lk(g_mu);
    have = g_activity != nullptr;
  }
  if (!have) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (env && activity) {
      SetActivity(env, activity);
      // SDL returns a local reference that the caller has to delete; SetActivity has made its own
      // global one.
      env->DeleteLocalRef(activity);
    }
  }
#endif
  std::lock_guard lk(g_mu);
  if (!g_activity) return nullptr;
  // The object stores no activity itself. Each Call reads the current one, so it follows a later
  // nativeSetActivity.
  return std::make_unique<JniActivity>();
}

}  // namespace ovraksdk

extern "C" {

JNIEXPORT void JNICALL Java_org_yenlo_ovraksdk_OvrakBridge_nativeSetActivity(JNIEnv* env, jclass, jobject activity) {
  ovraksdk::SetActivity(env, activity);
}

// Any Java thread; the message is handed to the game's main thread.
JNIEXPORT void JNICALL Java_org_yenlo_ovraksdk_OvrakBridge_nativeSendMessage(JNIEnv* env, jclass, jstring object,
                                                                            jstring method, jstring json) {
  {
    std::lock_guard lk(ovraksdk::g_mu);
    // Stores the VM here too, so it is known even if the optional nativeSetActivity is not used.
    if (!ovraksdk::g_vm) env->GetJavaVM(&ovraksdk::g_vm);
  }
  // Converted before posting, because the jstrings are valid only on this thread and during this
  // call; the main thread gets its own copies.
  std::string o = ovraksdk::ToStdString(env, object);
  std::string m = ovraksdk::ToStdString(env, method);
  std::string j = ovraksdk::ToStdString(env, json);
  yl::Engine::Get().Post([o, m, j] { ovraksdk::OvrakSupportAndroid::SendMessage(o, m, j); });
}

}  // extern "C"
