// gemm_engine.cpp: the blocked GEMM engine: the loops around packed blocks of op(A) and op(B),
// the packing routines (which absorb transposition and conjugation), the macro-kernel that
// sweeps micro-tiles, the per-thread packing buffer, and the direct path for tiny products
// (also the fallback when no packing buffer can be had).
#include "gemm_engine.hpp"

#include <cstdlib>

#include "cpu.hpp"
#include "gemm/ukernel.hpp"

namespace tarn::gemm {
namespace {

template <class T>
constexpr std::ptrdiff_t width = is_complex_v<T> ? 2 : 1;

std::size_t min_size(std::size_t a, std::size_t b) { return a < b ? a : b; }
std::size_t round_up(std::size_t x, std::size_t to) { return (x + to - 1) / to * to; }

template <class T>
T load(const real_t<T> *p, std::ptrdiff_t off, bool conj_it) {
  if constexpr (is_complex_v<T>) {
    const T v{p[2 * off], p[2 * off + 1]};
    return conj_it ? conj(v) : v;
  } else {
    (void)conj_it;
    return p[off];
  }
}
template <class T>
void store(real_t<T> *p, std::ptrdiff_t off, T v) {
  if constexpr (is_complex_v<T>) {
    p[2 * off] = v.re;
    p[2 * off + 1] = v.im;
  } else {
    p[off] = v;
  }
}

// ---- Packing ----
// One full micro-panel of P indices with P known at compile time, so the copies of the common
// layouts become straight vector moves.
template <class T, int P>
void pack_full(std::size_t len, const real_t<T> *s, std::ptrdiff_t si, std::ptrdiff_t sp, bool conj_it,
               real_t<T> *d) {
  using R = real_t<T>;
  constexpr int w = int(width<T>);
  if (si == 1 && !(is_complex_v<T> && conj_it)) {
    for (std::size_t p = 0; p < len; ++p) {
      const R *q = s + std::ptrdiff_t(p) * sp * w;
      R *o = d + p * P * w;
      for (int x = 0; x < P * w; ++x) o[x] = q[x];
    }
    return;
  }
  const R sign = (is_complex_v<T> && conj_it) ? R(-1) : R(1);
  for (std::size_t p = 0; p < len; ++p) {
    const R *q = s + std::ptrdiff_t(p) * sp * w;
    R *o = d + p * P * w;
    for (int i = 0; i < P; ++i) {
      if constexpr (is_complex_v<T>) {
        o[2 * i] = q[std::ptrdiff_t(i) * si * 2];
        o[2 * i + 1] = sign * q[std::ptrdiff_t(i) * si * 2 + 1];
      } else {
        o[i] = q[std::ptrdiff_t(i) * si];
      }
    }
  }
}

// Any panel, any P: the edge panel and tile sizes without a fixed-size copy.
template <class T>
void pack_any(std::size_t r, std::size_t len, const real_t<T> *s, std::ptrdiff_t si, std::ptrdiff_t sp,
              bool conj_it, std::size_t P, real_t<T> *d) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t w = width<T>;
  const R sign = (is_complex_v<T> && conj_it) ? R(-1) : R(1);
  for (std::size_t p = 0; p < len; ++p) {
    const R *q = s + std::ptrdiff_t(p) * sp * w;
    R *o = d + p * P * w;
    for (std::size_t i = 0; i < r; ++i) {
      if constexpr (is_complex_v<T>) {
        o[2 * i] = q[std::ptrdiff_t(i) * si * 2];
        o[2 * i + 1] = sign * q[std::ptrdiff_t(i) * si * 2 + 1];
      } else {
        o[i] = q[std::ptrdiff_t(i) * si];
      }
    }
    for (std::size_t x = r * w; x < P * w; ++x) o[x] = R(0);
  }
}

// Full panels of a source contiguous across them, one depth step at a time; the last, partial
// panel is left to pack_any.
template <class T, int P>
void pack_rows(std::size_t rows, std::size_t len, const real_t<T> *src, std::ptrdiff_t sp, real_t<T> *dst) {
  using R = real_t<T>;
  constexpr std::size_t w = std::size_t(width<T>);
  const std::size_t full = rows / P;
  for (std::size_t p = 0; p < len; ++p) {
    const R *q = src + std::ptrdiff_t(p) * sp * std::ptrdiff_t(w);
    R *o = dst + p * P * w;
    for (std::size_t panel = 0; panel < full; ++panel) {
      for (std::size_t x = 0; x < P * w; ++x) o[x] = q[x];
      q += P * w;
      o += P * len * w;
    }
  }
  if (full * P < rows) {
    pack_any<T>(rows - full * P, len, src + std::ptrdiff_t(full * P * w), 1, sp, false, P,
                dst + full * P * len * w);
  }
}

// Copies a panel-major block: `len` steps of depth, `rows` indices across, into micro-panels
// of P indices each: element (i, p) of the source, at src[i*si + p*sp], lands at
// dst[(i / P)*P*len + p*P + i % P]. Indices past `rows` in the last micro-panel are zero, so
// the micro-kernel always runs on full panels (and never reads the caller's memory there).
template <class T>
void pack(std::size_t rows, std::size_t len, const real_t<T> *src, std::ptrdiff_t si, std::ptrdiff_t sp,
          bool conj_it, std::size_t P, real_t<T> *dst) {
  constexpr std::ptrdiff_t w = width<T>;
  if (si == 1 && !(is_complex_v<T> && conj_it)) {
    // Contiguous across the panels (rows of B, columns of A^T): walk the source one depth step
    // at a time across all panels, so it is read front to back rather than in strides of a
    // whole row per element.
    switch (P) {
      case 4:
        return pack_rows<T, 4>(rows, len, src, sp, dst);
      case 8:
        return pack_rows<T, 8>(rows, len, src, sp, dst);
      case 12:
        return pack_rows<T, 12>(rows, len, src, sp, dst);
      case 16:
        return pack_rows<T, 16>(rows, len, src, sp, dst);
      case 24:
        return pack_rows<T, 24>(rows, len, src, sp, dst);
      case 48:
        return pack_rows<T, 48>(rows, len, src, sp, dst);
      default:
        break;
    }
  }
  for (std::size_t i0 = 0; i0 < rows; i0 += P) {
    const std::size_t r = min_size(P, rows - i0);
    const real_t<T> *s = src + std::ptrdiff_t(i0) * si * w;
    if (r < P) {
      pack_any<T>(r, len, s, si, sp, conj_it, P, dst);
    } else {
      switch (P) {
        case 3:
          pack_full<T, 3>(len, s, si, sp, conj_it, dst);
          break;
        case 4:
          pack_full<T, 4>(len, s, si, sp, conj_it, dst);
          break;
        case 6:
          pack_full<T, 6>(len, s, si, sp, conj_it, dst);
          break;
        case 8:
          pack_full<T, 8>(len, s, si, sp, conj_it, dst);
          break;
        case 12:
          pack_full<T, 12>(len, s, si, sp, conj_it, dst);
          break;
        case 16:
          pack_full<T, 16>(len, s, si, sp, conj_it, dst);
          break;
        case 24:
          pack_full<T, 24>(len, s, si, sp, conj_it, dst);
          break;
        case 48:
          pack_full<T, 48>(len, s, si, sp, conj_it, dst);
          break;
        default:
          pack_any<T>(r, len, s, si, sp, conj_it, P, dst);
          break;
      }
    }
    dst += P * len * w;
  }
}

// ---- Packing buffer ----
// One per thread, grown on demand and kept up to a bound so that repeated calls do not
// allocate; larger requests get a buffer of their own, freed at the end of the call.
constexpr std::size_t buffer_alignment = 4096;
constexpr std::size_t cached_bytes_limit = std::size_t(32) << 20;

struct buffer_cache {
  void *p = nullptr;
  std::size_t bytes = 0;
  ~buffer_cache() { std::free(p); }
};
thread_local buffer_cache cache;

class pack_buffer {
 public:
  explicit pack_buffer(std::size_t bytes) {
    bytes = round_up(bytes, buffer_alignment);
    if (bytes <= cache.bytes) {
      p_ = cache.p;
      return;
    }
    p_ = std::aligned_alloc(buffer_alignment, bytes);
    if (p_ == nullptr || bytes > cached_bytes_limit) {
      owned_ = true;
      return;
    }
    std::free(cache.p);
    cache.p = p_;
    cache.bytes = bytes;
  }
  ~pack_buffer() {
    if (owned_) std::free(p_);
  }
  pack_buffer(const pack_buffer &) = delete;
  pack_buffer &operator=(const pack_buffer &) = delete;
  void *get() const { return p_; }

 private:
  void *p_ = nullptr;
  bool owned_ = false;
};

// ---- Paths ----
// C := beta * C (alpha = 0 or K = 0).
template <class T>
void scale(std::size_t M, std::size_t N, T beta, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc) {
  for (std::size_t i = 0; i < M; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      const std::ptrdiff_t c = std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc;
      store<T>(C, c, beta * load<T>(C, c, false));
    }
  }
}

// The unpacked product, one dot product per element of C.
template <class T>
void direct(std::size_t M, std::size_t N, std::size_t K, T alpha, const real_t<T> *A, std::ptrdiff_t rsa,
            std::ptrdiff_t csa, bool conja, const real_t<T> *B, std::ptrdiff_t rsb, std::ptrdiff_t csb,
            bool conjb, T beta, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc) {
  const bool beta_one = beta == one<T>();
  for (std::size_t i = 0; i < M; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      T acc = zero<T>();
      for (std::size_t p = 0; p < K; ++p) {
        acc = acc + load<T>(A, std::ptrdiff_t(i) * rsa + std::ptrdiff_t(p) * csa, conja) *
                        load<T>(B, std::ptrdiff_t(p) * rsb + std::ptrdiff_t(j) * csb, conjb);
      }
      const std::ptrdiff_t c = std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc;
      T cij = load<T>(C, c, false);
      if (!beta_one) cij = beta * cij;
      store<T>(C, c, alpha * acc + cij);
    }
  }
}

// Below this many multiply-adds a plain loop beats any setup.
constexpr std::size_t direct_limit = 8 * 8 * 8;
// Up to this many, the micro-kernels read the operands in place rather than packed copies.
constexpr std::size_t unpacked_limit = 128 * 128 * 128;

bool at_most(std::size_t M, std::size_t N, std::size_t K, std::size_t limit) {
  return M <= limit && N <= limit && K <= limit && M * N <= limit && M * N * K <= limit;
}

}  // namespace

template <class T>
void gemm_with(const ukernel<T> &ker, std::size_t M, std::size_t N, std::size_t K, T alpha,
               const real_t<T> *A, std::ptrdiff_t rsa, std::ptrdiff_t csa, bool conja, const real_t<T> *B,
               std::ptrdiff_t rsb, std::ptrdiff_t csb, bool conjb, T beta, real_t<T> *C, std::ptrdiff_t rsc,
               std::ptrdiff_t csc) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t w = width<T>;
  if (M == 0 || N == 0) return;
  if (alpha == zero<T>() || K == 0) {
    if (beta != one<T>()) scale<T>(M, N, beta, C, rsc, csc);
    return;
  }
  // The kernels store rows of C with vector stores: a C laid out by columns is handled as
  // C^T = op(B)^T op(A)^T, which is the same product with the roles of A and B exchanged.
  if (csc != 1 && rsc == 1) {
    gemm_with<T>(ker, N, M, K, alpha, B, csb, rsb, conjb, A, csa, rsa, conja, beta, C, csc, rsc);
    return;
  }
  if (at_most(M, N, K, direct_limit)) {
    direct<T>(M, N, K, alpha, A, rsa, csa, conja, B, rsb, csb, conjb, beta, C, rsc, csc);
    return;
  }
  // Small products with rows of op(B) and of C contiguous: tiles straight from the operands.
  const bool plain = !is_complex_v<T> || (!conja && !conjb);
  if (ker.direct != nullptr && plain && csb == 1 && csc == 1 && at_most(M, N, K, unpacked_limit)) {
    for (std::size_t i0 = 0; i0 < M; i0 += ker.mr) {
      const std::size_t m = min_size(ker.mr, M - i0);
      for (std::size_t j0 = 0; j0 < N; j0 += ker.nr) {
        ker.direct(K, &alpha, A + std::ptrdiff_t(i0) * rsa * w, rsa, csa, B + std::ptrdiff_t(j0) * w, rsb,
                   &beta, C + (std::ptrdiff_t(i0) * rsc + std::ptrdiff_t(j0)) * w, rsc, m,
                   min_size(ker.nr, N - j0));
      }
    }
    return;
  }

  const std::size_t MR = ker.mr, NR = ker.nr;
  const std::size_t kc_max = min_size(ker.kc, K);
  const std::size_t mc_max = round_up(min_size(ker.mc, M), MR);
  const std::size_t nc_max = round_up(min_size(ker.nc, N), NR);
  const std::size_t a_reals = round_up(mc_max * kc_max * w, 64);
  const std::size_t b_reals = round_up(nc_max * kc_max * w, 64);
  pack_buffer buffer((a_reals + b_reals) * sizeof(R));
  if (buffer.get() == nullptr) {
    direct<T>(M, N, K, alpha, A, rsa, csa, conja, B, rsb, csb, conjb, beta, C, rsc, csc);
    return;
  }
  R *const Ap = static_cast<R *>(buffer.get());
  R *const Bp = Ap + a_reals;

  // The five loops. An mc x kc block of op(A) is packed per (i0, p0) and stays in L3; a
  // kc x nc block of op(B) is packed per (i0, p0, j0) and stays in L2. In the macro-kernel
  // one MR x kc micro-panel of A stays in L1 while the micro-panels of the B block stream
  // past it (the micro-kernels prefetch them). Packing A once for the whole width keeps the
  // larger operand's copy to one pass when mc covers M, as it does up to a few thousand rows.
  for (std::size_t i0 = 0; i0 < M; i0 += ker.mc) {
    const std::size_t mc = min_size(ker.mc, M - i0);
    for (std::size_t p0 = 0; p0 < K; p0 += ker.kc) {
      const std::size_t kc = min_size(ker.kc, K - p0);
      // The first block of the depth applies beta; the later ones accumulate.
      const T beta_k = p0 == 0 ? beta : one<T>();
      pack<T>(mc, kc, A + (std::ptrdiff_t(i0) * rsa + std::ptrdiff_t(p0) * csa) * w, rsa, csa, conja, MR, Ap);
      for (std::size_t j0 = 0; j0 < N; j0 += ker.nc) {
        const std::size_t nc = min_size(ker.nc, N - j0);
        pack<T>(nc, kc, B + (std::ptrdiff_t(p0) * rsb + std::ptrdiff_t(j0) * csb) * w, csb, rsb, conjb, NR,
                Bp);
        R *const c_block = C + (std::ptrdiff_t(i0) * rsc + std::ptrdiff_t(j0) * csc) * w;
        for (std::size_t ir = 0; ir < mc; ir += MR) {
          const R *a = Ap + ir * kc * w;
          const std::size_t m = min_size(MR, mc - ir);
          for (std::size_t jr = 0; jr < nc; jr += NR) {
            ker.fn(kc, &alpha, a, Bp + jr * kc * w, &beta_k,
                   c_block + (std::ptrdiff_t(ir) * rsc + std::ptrdiff_t(jr) * csc) * w, rsc, csc, m,
                   min_size(NR, nc - jr));
          }
        }
      }
    }
  }
}

template <class T>
void gemm(std::size_t M, std::size_t N, std::size_t K, T alpha, operand<T> A, operand<T> B, T beta,
          real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc) {
  gemm_with<T>(kernels_for(active_isa()).get<T>(), M, N, K, alpha, A.p, A.rs, A.cs, A.conj, B.p, B.rs, B.cs,
               B.conj, beta, C, rsc, csc);
}

#define TARN_GEMM_INSTANTIATE(T)                                                                          \
  template void gemm_with<T>(const ukernel<T> &, std::size_t, std::size_t, std::size_t, T,                \
                             const real_t<T> *, std::ptrdiff_t, std::ptrdiff_t, bool, const real_t<T> *,  \
                             std::ptrdiff_t, std::ptrdiff_t, bool, T, real_t<T> *, std::ptrdiff_t,        \
                             std::ptrdiff_t);                                                             \
  template void gemm<T>(std::size_t, std::size_t, std::size_t, T, operand<T>, operand<T>, T, real_t<T> *, \
                        std::ptrdiff_t, std::ptrdiff_t);
TARN_GEMM_INSTANTIATE(float)
TARN_GEMM_INSTANTIATE(double)
TARN_GEMM_INSTANTIATE(cfloat)
TARN_GEMM_INSTANTIATE(cdouble)
#undef TARN_GEMM_INSTANTIATE

}  // namespace tarn::gemm
