// The test certificates are made afresh in each test process, so that no key is ever kept in the
// tree. Keys are EC P-256: quick to make, also under an emulator.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdio.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/origin_server.h"
#include "support/scratch_root.h"

namespace zavdash::test {
namespace {

// Taken off the current time for notBefore, so a verifier whose clock runs up to 86,400 seconds
// behind still finds the certificate valid.
constexpr long kValidBeforeNowSeconds = 24L * 60 * 60;
// Kept short of 2038, where a 32-bit time_t ends.
constexpr long kValidAfterNowSeconds = 365L * 24 * 60 * 60;
constexpr char kCurve[] = "P-256";

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct ExtensionFree {
  void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// ERR_get_error takes the earliest entry off the calling thread's OpenSSL queue, so when one
// failure queues several errors, the message carries the first of them.
[[noreturn]] void fail(const std::string& what) {
  char reason[256] = "";
  ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
  throw std::runtime_error("test certificates: " + what + ": " + reason);
}

void check(bool done, const char* what) {
  if (!done) fail(what);
}

// A certificate with its key; `certificate` was signed by the issuer that made it.
struct Credential {
  Key key;
  Certificate certificate;
};

// What a certificate is for: its subject and its extensions, in the order they are added (the
// authority key identifier needs the subject key identifier before it).
struct Profile {
  std::string common_name;
  // Pairs of an OpenSSL extension NID and its value in the syntax of OpenSSL's configuration
  // files, which X509V3_EXT_conf_nid parses.
  std::vector<std::pair<int, std::string>> extensions;
};

const Profile kCaProfile{"zavdash test CA",
                         {{NID_basic_constraints, "critical,CA:TRUE"},
                          {NID_key_usage, "critical,keyCertSign,cRLSign"},
                          {NID_subject_key_identifier, "hash"},
                          {NID_authority_key_identifier, "keyid:always"}}};
// Copies the extensions of kCaProfile while the globals are being initialised, which happens in
// order of definition, so this must stay below kCaProfile.
const Profile kOtherCaProfile{"zavdash unrelated test CA", kCaProfile.extensions};
const Profile kServerProfile{"localhost",
                             {{NID_basic_constraints, "critical,CA:FALSE"},
                              {NID_key_usage, "critical,digitalSignature"},
                              {NID_ext_key_usage, "serverAuth"},
                              {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                              {NID_subject_key_identifier, "hash"},
                              {NID_authority_key_identifier, "keyid:always"}}};
const Profile kClientProfile{"zavdash test client",
                             {{NID_basic_constraints, "critical,CA:FALSE"},
                              {NID_key_usage, "critical,digitalSignature"},
                              {NID_ext_key_usage, "clientAuth"},
                              {NID_subject_key_identifier, "hash"},
                              {NID_authority_key_identifier, "keyid:always"}}};

Key new_key() {
  Key key(EVP_EC_gen(kCurve));
  check(key != nullptr, "cannot make a key");
  return key;
}

// The name returned by X509_get_subject_name still belongs to the certificate: the entries change
// it in place and it must not be freed here. Length -1 lets OpenSSL measure the string, and
// position -1 appends, so the server's subject reads O=zavdash tests, CN=localhost.
void set_subject(X509* certificate, const std::string& common_name) {
  X509_NAME* name = X509_get_subject_name(certificate);
  const auto* text = reinterpret_cast<const unsigned char*>(common_name.c_str());
  check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("zavdash tests"), -1, -1,
                                   0) == 1 &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, text, -1, -1, 0) == 1,
        "cannot name the subject");
}

void add_extensions(X509* certificate, X509* issuer, const Profile& profile) {
  X509V3_CTX context;
  // The context tells the "hash" and "keyid" values which certificates to read: the subject key
  // identifier comes from `certificate`, the authority key identifier from `issuer`. For a
  // self-signed certificate both are the same object.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  for (const auto& [nid, value] : profile.extensions) {
    std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    // X509_add_ext stores a copy, so `extension` still owns its object and frees it at the end of
    // each round. Position -1 appends, which keeps the profile's order.
    check(extension != nullptr && X509_add_ext(certificate, extension.get(), -1) == 1,
          "cannot add an extension");
  }
}

// Signs a new certificate for `profile` by `issuer`, or by itself when there is no issuer.
Credential issue(const Profile& profile, const Credential* issuer, long serial) {
  Credential made{new_key(), Certificate(X509_new())};
  X509* certificate = made.certificate.get();
  check(certificate != nullptr, "cannot make a certificate");
  // Without an issuer the new certificate stands in as its own signer, with its own key, so the
  // steps below serve both cases but depend on their order.
  X509* signer = issuer != nullptr ? issuer->certificate.get() : certificate;
  EVP_PKEY* signing_key = issuer != nullptr ? issuer->key.get() : made.key.get();
  // The public key has to be in place before add_extensions, since the "hash" identifier is
  // computed from it. Extensions are allowed only in version 3 certificates.
  check(X509_set_version(certificate, X509_VERSION_3) == 1 &&
            ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial) == 1 &&
            X509_gmtime_adj(X509_getm_notBefore(certificate), -kValidBeforeNowSeconds) &&
            X509_gmtime_adj(X509_getm_notAfter(certificate), kValidAfterNowSeconds) &&
            X509_set_pubkey(certificate, made.key.get()) == 1,
        "cannot fill in a certificate");
  set_subject(certificate, profile.common_name);
  // Must follow set_subject: when self-signed, the signer's subject is the one just set, and
  // copying it earlier would leave the issuer name empty.
  check(X509_set_issuer_name(certificate, X509_get_subject_name(signer)) == 1,
        "cannot name the issuer");
  add_extensions(certificate, signer, profile);
  // Comes last because the signature covers the fields set above; a later change would make it
  // invalid. X509_sign returns the signature's size, or 0 on failure, hence the test for more than
  // 0.
  check(X509_sign(certificate, signing_key, EVP_sha256()) > 0, "cannot sign a certificate");
  return made;
}

std::unique_ptr<FILE, FileClose> open_for_writing(const std::string& path) {
  std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
  // Thrown directly instead of through fail, because fopen reports nothing to OpenSSL's error
  // queue.
  if (file == nullptr) throw std::runtime_error("test certificates: cannot write " + path);
  return file;
}

void write_certificate(X509* certificate, const std::string& path) {
  // The temporary file handle lives until the end of this full statement, so the file is closed
  // before the function returns, also when check throws.
  check(PEM_write_X509(open_for_writing(path).get(), certificate) == 1, "cannot write PEM");
}

void write_key(EVP_PKEY* key, const std::string& path) {
  // With a null cipher the key is written unencrypted, so loading it needs no passphrase.
  check(PEM_write_PrivateKey(open_for_writing(path).get(), key, nullptr, nullptr, 0, nullptr,
                             nullptr) == 1,
        "cannot write a key");
}

// The name under which a CA directory must hold `certificate`: its subject hash, then ".0".
std::string hashed_name(X509* certificate) {
  char name[32];
  // The hash is padded to eight hex digits, as OpenSSL's directory lookup expects: 0x1a2b3c gives
  // "001a2b3c.0".
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(certificate));
  return name;
}

TestCertificates make_test_certificates() {
  const std::string directory = scratch_root() + "/certificates";
  TestCertificates files{directory + "/ca.pem",      directory + "/ca",
                         directory + "/server.pem",  directory + "/server.key",
                         directory + "/client.pem",  directory + "/client.key",
                         directory + "/other_ca.pem"};
  // Also makes the parent directory, where the other files go, so this must come before the first
  // write.
  std::filesystem::create_directories(files.ca_directory);

  const Credential ca = issue(kCaProfile, nullptr, 1);
  const Credential server = issue(kServerProfile, &ca, 2);
  const Credential client = issue(kClientProfile, &ca, 3);
  // Serial 1 may appear again, since serials need to differ only within one issuer and this CA has
  // another name.
  const Credential other_ca = issue(kOtherCaProfile, nullptr, 1);

  write_certificate(ca.certificate.get(), files.ca_file);
  write_certificate(ca.certificate.get(),
                    files.ca_directory + "/" + hashed_name(ca.certificate.get()));
  write_certificate(server.certificate.get(), files.server_cert);
  write_key(server.key.get(), files.server_key);
  write_certificate(client.certificate.get(), files.client_cert);
  write_key(client.key.get(), files.client_key);
  write_certificate(other_ca.certificate.get(), files.other_ca_file);
  return files;
}

}  // namespace

const TestCertificates& test_certificates() {
  static std::once_flag made;
  static TestCertificates certificates;
  // Callers that arrive during the first call block until the files are written. If making them
  // throws, the flag stays unset and the next call tries again.
  std::call_once(made, [] { certificates = make_test_certificates(); });
  return certificates;
}

}  // namespace zavdash::test
