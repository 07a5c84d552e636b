// resinfo FILE: prints what Windows reads from an executable's resources:
// "ProductVersion=..." from its version information, then its application
// manifest as it is embedded. Exit code 1 when either is missing.
#include <windows.h>

#include <cstdio>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: resinfo FILE\n");
    return 2;
  }
  int status = 0;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
  std::vector<char> info(size);
  wchar_t* version = nullptr;
  UINT length = 0;
  if (size > 0 && GetFileVersionInfoW(argv[1], 0, size, info.data()) &&
      VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", reinterpret_cast<void**>(&version),
                     &length) &&
      length > 0) {
    std::printf("ProductVersion=%ls\n", version);
  } else {
    std::printf("no version information\n");
    status = 1;
  }
  const HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  const HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  if (loaded != nullptr) {
    std::fwrite(LockResource(loaded), 1, SizeofResource(module, found), stdout);
    std::printf("\n");
  } else {
    std::printf("no manifest\n");
    status = 1;
  }
  return status;
}
