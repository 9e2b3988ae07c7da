// refblas.hpp: the reference BLAS (Debian's libblas3, which carries CBLAS) as an independent
// oracle, loaded by its own path so that no optimised alternative can stand in for it. Its
// functions are used with CblasRowMajor (101) where they take a layout.
#pragma once

#include <string>

namespace tarntest {

inline constexpr int RowMajor = 101;

// The address of a cblas_ function of the reference library; fails the calling test (and
// returns null) if the library or the symbol is missing.
void *refblas_symbol(const char *name);

// Typed lookup: auto f = ref<float (*)(int, const float *, int, const float *, int)>("cblas_sdot");
template <class Fn>
Fn ref(const char *name) {
  return reinterpret_cast<Fn>(refblas_symbol(name));
}

}  // namespace tarntest
