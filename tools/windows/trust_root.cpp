// trust_root FILE.pem: adds the certificate to the machine's trusted root
// store, as an administrator's certutil -addstore Root would. The Wine tests
// use it in their own throw-away prefix to trust the test authority that
// signed the stand-in server's certificate; the program itself trusts only
// that store.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trust_root FILE.pem\n");
    return 2;
  }
  FILE* f = _wfopen(argv[1], L"rb");
  if (f == nullptr) {
    std::fprintf(stderr, "cannot read the certificate\n");
    return 1;
  }
  std::string pem;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) pem.append(buffer, n);
  std::fclose(f);
  DWORD size = 0;
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                            nullptr, nullptr)) {
    std::fprintf(stderr, "not a PEM certificate\n");
    return 1;
  }
  std::vector<BYTE> der(size);
  CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                       nullptr, nullptr);
  const HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (store == nullptr || !CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                            CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) {
    std::fprintf(stderr, "cannot add the certificate: error %lu\n", GetLastError());
    return 1;
  }
  CertCloseStore(store, 0);
  std::printf("trusted\n");
  return 0;
}
