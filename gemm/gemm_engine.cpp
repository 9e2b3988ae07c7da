// gemm_engine.cpp: the blocked GEMM engine: the loops around packed blocks of op(A) and op(B),
// the packing routines (which absorb transposition and conjugation), the macro-kernel that
// sweeps micro-tiles, the per-thread packing buffer, and the plain loop that is the fallback
// when no packing buffer can be had.
#include "gemm_engine.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "cpu.hpp"
#include "gemm/operand_element.hpp"
#include "gemm/small_gemm.hpp"
#include "gemm/ukernel.hpp"
#include "thread_budget.hpp"
#include "thread_pool.hpp"

namespace tarn::gemm {

namespace detail {
__thread bool packed_path_only __attribute__((tls_model("initial-exec"))) = false;
}  // namespace detail
namespace {

template <class T>
constexpr std::ptrdiff_t width = is_complex_v<T> ? 2 : 1;

std::size_t min_size(std::size_t a, std::size_t b) { return a < b ? a : b; }
std::size_t round_up(std::size_t x, std::size_t to) { return (x + to - 1) / to * to; }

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

// Full panels of a source contiguous across them, one depth step at a time across all panels,
// or eight at a time for panel rows of 64 bytes (the AVX2 kernels'); the last, partial panel is
// left to pack_any. In groups, a panel's steps of the group are stored as one contiguous run:
// copied one step at a time, each step stores one 64-byte run per panel, all a panel's size
// apart (the same L1 set when that is a multiple of 4 KiB), and a 256 x 384 double block with
// 8-wide panels packed at 18 GB/s (read and written) instead of 56-67 in groups of four (groups
// of eight ran AVX2 dgemm and zgemm n = 256-512 0.3-1% faster again). The 192-byte rows of the
// AVX-512 kernels packed 5-15% slower in groups.
template <class T, int P>
void pack_rows(std::size_t rows, std::size_t len, const real_t<T> *src, std::ptrdiff_t sp, real_t<T> *dst) {
  using R = real_t<T>;
  constexpr std::size_t w = std::size_t(width<T>);
  constexpr std::size_t G = P * w * sizeof(R) <= 64 ? 8 : 1;
  const std::size_t full = rows / P;
  // Each depth step is a short run in another row (often another page) of the source, too
  // short for the hardware to pick up the stream: ask for the runs a group (single steps: four
  // steps) on.
  constexpr std::size_t ahead = G == 1 ? 4 : G;
  const std::size_t run_bytes = rows * w * sizeof(R);
  const std::ptrdiff_t step = sp * std::ptrdiff_t(w);
  std::size_t p = 0;
  for (; p + G <= len; p += G) {
    if (p + ahead + G <= len) {
      for (std::size_t g = 0; g < G; ++g) {
        const char *f = reinterpret_cast<const char *>(src + std::ptrdiff_t(p + ahead + g) * step);
        for (std::size_t x = 0; x < run_bytes; x += 64) __builtin_prefetch(f + x);
      }
    }
    const R *q = src + std::ptrdiff_t(p) * step;
    R *o = dst + p * P * w;
    for (std::size_t panel = 0; panel < full; ++panel) {
      // Whole runs as one block copy each (element by element, the compiler moved scalars, as
      // the runs of the source and the copy might overlap for all it knows).
      for (std::size_t g = 0; g < G; ++g)
        std::memcpy(o + g * P * w, q + std::ptrdiff_t(g) * step, P * w * sizeof(R));
      q += P * w;
      o += P * len * w;
    }
  }
  for (; p < len; ++p) {
    const R *q = src + std::ptrdiff_t(p) * step;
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
// `fast` (may be null) is the kernel set's transposing copy for full panels of this P, taken
// when the depth runs are contiguous and the indices are not.
template <class T>
void pack(std::size_t rows, std::size_t len, const real_t<T> *src, std::ptrdiff_t si, std::ptrdiff_t sp,
          bool conj_it, std::size_t P, real_t<T> *dst, pack_fn<T> fast = nullptr) {
  constexpr std::ptrdiff_t w = width<T>;
  if (fast != nullptr && sp == 1 && si != 1 && !(is_complex_v<T> && conj_it)) {
    const std::size_t full = rows / P;
    for (std::size_t panel = 0; panel < full; ++panel)
      fast(len, src + std::ptrdiff_t(panel * P) * si * w, si, dst + panel * P * len * w);
    if (full * P < rows)
      pack_any<T>(rows - full * P, len, src + std::ptrdiff_t(full * P) * si * w, si, sp, conj_it, P,
                  dst + full * P * len * w);
    return;
  }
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

// ---- Packing of symmetric and Hermitian operands ----
// pack() for an operand with one stored triangle: `rows` indices across from idx0 and `len`
// depth steps from dep0, where an index is a row of X (by_rows, the A side) or a column (the B
// side). Each micro-panel meets the diagonal only in a P x P square of its depth range: the
// depth before and after that square lies wholly on one side, is packed with the strides of
// that side (the mirrored side with rows and columns exchanged), and only the square goes
// element by element.
template <class T>
void pack_triangle(std::size_t rows, std::size_t len, const operand<T> &x, std::size_t idx0, std::size_t dep0,
                   bool by_rows, std::size_t P, real_t<T> *dst, pack_fn<T> fast) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t w = width<T>;
  // Index-major strides of the stored side (index step, depth step) and of the mirrored side.
  const std::ptrdiff_t s_idx = by_rows ? x.rs : x.cs, s_dep = by_rows ? x.cs : x.rs;
  // Depth below the panel's indices is stored when (index, depth) below the diagonal is stored.
  const bool low_stored = by_rows == (x.tri == stored::lower);
  const std::size_t dep_end = dep0 + len;
  for (std::size_t i0 = 0; i0 < rows; i0 += P) {
    const std::size_t r = min_size(P, rows - i0), a = idx0 + i0;
    R *const d = dst + i0 * len * w;
    const auto run = [&](std::size_t from, std::size_t to, bool is_stored) {
      if (from >= to) return;
      if (!is_stored && x.zero_other) {
        for (std::size_t q = 0; q < (to - from) * P * w; ++q) d[(from - dep0) * P * w + q] = R(0);
        return;
      }
      const std::ptrdiff_t si = is_stored ? s_idx : s_dep, sp = is_stored ? s_dep : s_idx;
      const R *src = x.p + (std::ptrdiff_t(a) * si + std::ptrdiff_t(from) * sp) * w;
      const bool cj = is_stored ? x.conj : x.conj != x.herm;
      pack<T>(r, to - from, src, si, sp, cj, P, d + (from - dep0) * P * w, fast);
    };
    const std::size_t lo_end = min_size(a, dep_end), hi_begin = a + r > dep0 ? a + r : dep0;
    run(dep0, lo_end, low_stored);
    for (std::size_t q = a > dep0 ? a : dep0; q < min_size(hi_begin, dep_end); ++q) {
      R *o = d + (q - dep0) * P * w;
      for (std::size_t t = 0; t < r; ++t) {
        const T v = by_rows ? element<T>(x, a + t, q) : element<T>(x, q, a + t);
        store<T>(o, std::ptrdiff_t(t), v);
      }
      for (std::size_t t = r * w; t < P * w; ++t) o[t] = R(0);
    }
    run(hi_begin, dep_end, !low_stored);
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

// The packed blocks of one engine pass in one buffer: `a_copies` mc x kc blocks of op(A) and,
// for each of `members` threads, a kc x nc block of op(B), each rounded up to whole
// micro-panels (and the blocks of a team to whole pages, so that no two threads write one
// cache line); a() is null if no buffer can be had.
template <class T>
class packed_blocks {
 public:
  packed_blocks(const ukernel<T> &ker, std::size_t M, std::size_t N, std::size_t kc, int members = 1,
                int a_copies = 1)
      : a_reals_(round_up(round_up(min_size(ker.mc, M), ker.mr) * kc * width<T>, align_for(members))),
        b_reals_(round_up(round_up(min_size(ker.nc, N), ker.nr) * kc * width<T>, align_for(members))),
        a_copies_(std::size_t(a_copies)),
        buffer_((a_reals_ * a_copies_ + b_reals_ * std::size_t(members)) * sizeof(real_t<T>)) {}
  real_t<T> *a(int copy = 0) const {
    return static_cast<real_t<T> *>(buffer_.get()) + a_reals_ * std::size_t(copy);
  }
  real_t<T> *b(int member = 0) const { return a() + a_reals_ * a_copies_ + b_reals_ * std::size_t(member); }

 private:
  static std::size_t align_for(int members) {
    return members > 1 ? buffer_alignment / sizeof(real_t<T>) : 64;
  }
  std::size_t a_reals_;
  std::size_t b_reals_;
  std::size_t a_copies_;
  pack_buffer buffer_;
};

// ---- Regions of C ----
bool in_region(region which, std::size_t i, std::size_t j) {
  return which == region::full || (which == region::upper ? i <= j : i >= j);
}

enum class cover { none, part, all };

// How much of the m x n tile at (i, j) lies in the region.
cover tile_cover(region which, std::size_t i, std::size_t m, std::size_t j, std::size_t n) {
  if (which == region::full) return cover::all;
  if (which == region::upper) {
    if (i >= j + n) return cover::none;
    return i + m - 1 <= j ? cover::all : cover::part;
  }
  if (j >= i + m) return cover::none;
  return j + n - 1 <= i ? cover::all : cover::part;
}

// Largest micro-tile of any registered kernel, in reals (s 8x48).
constexpr std::size_t max_tile_reals = 8 * 48;

// One micro-tile of C at (i, j) (in C's coordinates, for the region test), m x n at c: compute
// runs the kernel as compute(c, rsc, csc, beta). A tile crossing the region's edge is computed
// with beta = 0 into a zeroed scratch tile whose elements inside the region are then added onto C.
template <class T, class Compute>
void region_tile(region which, std::size_t i, std::size_t m, std::size_t j, std::size_t n, std::size_t nr,
                 T beta, real_t<T> *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, const Compute &compute) {
  using R = real_t<T>;
  const cover how = tile_cover(which, i, m, j, n);
  if (how == cover::none) return;
  if (how == cover::all) {
    compute(c, rsc, csc, beta);
    return;
  }
  // The kernel reads (and writes) only the m x n part of the scratch tile.
  alignas(64) R t[max_tile_reals];
  for (std::size_t x = 0; x < m; ++x) {
    for (std::size_t y = 0; y < n * std::size_t(width<T>); ++y) t[x * nr * std::size_t(width<T>) + y] = R(0);
  }
  compute(t, std::ptrdiff_t(nr), std::ptrdiff_t(1), zero<T>());
  const bool beta_one = beta == one<T>();
  for (std::size_t x = 0; x < m; ++x) {
    // Row i + x lies in the region from tile column lo to hi - 1 (upper: column >= row,
    // lower: column <= row).
    const std::size_t r = i + x;
    std::size_t lo = 0, hi = n;
    if (which == region::upper) {
      lo = r > j ? min_size(n, r - j) : 0;
    } else {
      hi = r >= j ? min_size(n, r - j + 1) : 0;
    }
    for (std::size_t y = lo; y < hi; ++y) {
      const std::ptrdiff_t o = std::ptrdiff_t(x) * rsc + std::ptrdiff_t(y) * csc;
      const T old = load<T>(c, o, false);
      store<T>(c, o, load<T>(t, std::ptrdiff_t(x * nr + y), false) + (beta_one ? old : beta * old));
    }
  }
}

// ---- Work sharing ----
// A call on several threads runs the steps of the single-threaded engine (per block of op(A):
// rows i0, depth p0) on a team whose members claim the pieces of each step (groups of the A
// block's micro-panels to pack into a shared block, column ranges of C within row slabs to
// compute, packing their op(B) micro-panels into their own block) in one sequence, without
// meetings (see team_progress). The micro-tiles are those of the single-threaded engine
// (pieces start on tile boundaries) and every tile is computed by one member over the same
// depth blocks in the same order, so the result has the same bits for every thread count.

// The members a call may use: the budget of the calling thread, fewer for a small product.
// `madds` is the work of the call and `step_madds` that of one depth block (in real
// multiply-adds of any precision: see packed()). Below threads::min_work_per_thread() in all, or
// half of it per depth block, a thread gains less than it costs to wake it and to hand each
// block's tiles on to the next block (see docs/gemm.md for the measurement).
int members_for(std::size_t madds, std::size_t step_madds) {
  const int budget = threads::budget();
  if (budget <= 1) return 1;
  const std::size_t per_thread = threads::min_work_per_thread(),
                    per_step = per_thread / 2 > 1 ? per_thread / 2 : 1;
  std::size_t n = madds / per_thread;
  if (step_madds / per_step < n) n = step_madds / per_step;
  return n < std::size_t(budget) ? int(n < 1 ? 1 : n) : budget;
}

// The part of a step's micro-tile grid one member computes: row tiles [r0, r1) of the block of
// op(A), column tiles [c0, c1) of C (in tiles, not elements).
struct tile_share {
  std::size_t r0, r1, c0, c1;
};

// Contiguous column tiles of about equal total weight (the work of each tile column) for
// member me: tile t goes to the group its weight's midpoint falls in.
template <class Weight>
tile_share weighted_share(std::size_t row_tiles, std::size_t col_tiles, int members, int me,
                          const Weight &weight) {
  std::size_t total = 0;
  for (std::size_t t = 0; t < col_tiles; ++t) total += weight(t);
  if (total == 0) return {0, 0, 0, 0};
  const std::size_t groups = std::size_t(members), g = std::size_t(me);
  std::size_t before = 0, lo = col_tiles, hi = col_tiles;
  for (std::size_t t = 0; t < col_tiles; ++t) {
    const std::size_t w = weight(t);
    const std::size_t group = min_size(groups - 1, (2 * before + w) * groups / (2 * total));
    before += w;
    if (group >= g && lo == col_tiles) lo = t;
    if (group > g) {
      hi = t;
      break;
    }
  }
  return {0, row_tiles, lo, hi < lo ? lo : hi};
}

// ---- Paths ----
// Set by scoped_beta_zero_assigns: every gemm() call assigns the product where beta = 0.
// Initial-exec, as the ISA choice: one %fs-relative load per engine call.
__attribute__((tls_model("initial-exec"))) thread_local bool beta_zero_assigns_here = false;
// Set by scoped_packed_path: every product takes the packed path (small_gemm.hpp's inline
// front reads it too).
using detail::packed_path_only;

// C := 0 on the `which` region of C: assigned, so a NaN or an infinity there does not survive.
template <class T>
void assign_zero(std::size_t M, std::size_t N, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc,
                 region which) {
  for (std::size_t i = 0; i < M; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      if (in_region(which, i, j)) store<T>(C, std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc, zero<T>());
    }
  }
}

// C := beta * C (alpha = 0 or K = 0).
template <class T>
void scale(std::size_t M, std::size_t N, T beta, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc,
           region which) {
  for (std::size_t i = 0; i < M; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      if (!in_region(which, i, j)) continue;
      const std::ptrdiff_t c = std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc;
      store<T>(C, c, beta * load<T>(C, c, false));
    }
  }
}

// The unpacked product, one dot product per element of C: only when no packing buffer can be
// had. (Products of at most 8^3 multiply-adds the small-product kernels decline, such as a
// 1 x 1 x 300, went here once; its unfused sums then differed in the last bit from the same
// elements of a larger product. They take the micro-kernels now, as the larger ones do.)
template <class T>
void direct(std::size_t M, std::size_t N, std::size_t K, T alpha, const operand<T> &A, const operand<T> &B,
            T beta, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc, region which) {
  const bool beta_one = beta == one<T>();
  for (std::size_t i = 0; i < M; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      if (!in_region(which, i, j)) continue;
      T acc = zero<T>();
      for (std::size_t p = 0; p < K; ++p) acc = acc + element<T>(A, i, p) * element<T>(B, p, j);
      const std::ptrdiff_t c = std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc;
      T cij = load<T>(C, c, false);
      if (!beta_one) cij = beta * cij;
      store<T>(C, c, alpha * acc + cij);
    }
  }
}

// Up to this many, the micro-kernels read the operands in place rather than packed copies.
constexpr std::size_t unpacked_limit = 128 * 128 * 128;

bool at_most(std::size_t M, std::size_t N, std::size_t K, std::size_t limit) {
  return M <= limit && N <= limit && K <= limit && M * N <= limit && M * N * K <= limit;
}

// How the members of a team share one packed product. The work of the call is one sequence:
// step by step (block row i0, depth block p0, in the single-threaded order), the groups of
// micro-panels of the step's A block to pack, then the micro-tiles of the step in row slabs.
// A member claims the next piece of the sequence with one atomic counter (groups one at a
// time, tiles in column ranges that shrink as the step runs out of them), waits until what
// the piece needs is done, does it and counts it done:
// - packing the A block of step s reuses the buffer of step s - 2, so it waits until the steps
//   before s - 1 are done;
// - tiles of step s need the A block of step s and, since they add onto what step s - 1 left
//   in C, the same tiles of step s - 1 done: the tiles of a step are counted done in up to
//   kTileBlocks blocks of its sequence, and a piece waits for the blocks it overlaps (for all
//   of step s - 1 when that step was another block row, whose tiles are other rows of C).
// Pieces are claimed in order, so a member waits only for pieces other members hold and work
// on, never for a member that has not started (a worker whose core is busy with another
// process joins late or not at all) or that finished early, and a member held up in one piece
// holds up only the pieces of the next step on its columns. Steps are counted done in order;
// the counters of a step live in one of four slots, reset when the step is done, since no
// piece of step s + 2 can start (its A block takes the buffer of step s) before step s is done.
constexpr std::size_t kTileBlocks = 32;
struct alignas(64) shared_count {
  std::atomic<std::size_t> n{0};
};
struct step_slot {
  shared_count a_packed, done;  // A groups packed; A groups and tiles done
  std::atomic<std::size_t> tiles_done[kTileBlocks] = {};
};
struct team_progress {
  shared_count next;  // the next piece of the sequence
  std::atomic<std::size_t> steps_done{0};
  threads::progress_word changed;  // bumped when a step's A block, a block of tiles or a step is done
  step_slot slot[4];
};

// One packed product on a team (or alone: members = 1, no team).
template <class T>
struct gemm_job {
  const ukernel<T> &ker;
  std::size_t M, N, K;
  T alpha, beta;
  const operand<T> &A, &B;
  real_t<T> *C;
  std::ptrdiff_t rsc, csc;
  region which;
  const packed_blocks<T> &blocks;
  int members;
  team_progress *progress;
};

// Row slabs of a block of op(A) for a team: a piece of tiles is a column range within a slab,
// and each piece packs the op(B) panels of its columns again, so rows are split only as far as
// needed for about four column tiles per member in all, the least for claims to even out.
std::size_t slabs_for(std::size_t row_tiles, std::size_t col_tiles, int members) {
  const std::size_t want = 4 * std::size_t(members);
  std::size_t slabs = (want + col_tiles - 1) / col_tiles;
  return slabs < row_tiles ? slabs : row_tiles;
}

// The shape of the steps of one block row: groups of A micro-panels, row slabs, and the
// pieces' column-tile bounds.
struct step_shape {
  std::size_t i0, mc, row_tiles, a_group, a_groups, slabs, size;  // size: groups + slabs x tiles
};

// The micro-tiles of one step: rows [r0, r1) of the block row at i0 (mc rows, its A block at
// Ap) times columns [c0, c1) of C, packing the op(B) panels a kc x nc block at a time into Bp.
// A triangular region narrows each B block to the columns its rows reach. With `stagger` the
// rows of tiles are swept from a row tile that depends on c0, wrapping around: see gemm_member.
template <class T>
void step_tiles(const gemm_job<T> &job, std::size_t i0, std::size_t mc, std::size_t p0, std::size_t kc,
                const real_t<T> *Ap, real_t<T> *Bp, std::size_t r0, std::size_t r1, std::size_t c0,
                std::size_t c1, bool stagger = false) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t w = width<T>;
  const ukernel<T> &ker = job.ker;
  const operand<T> &B = job.B;
  const region which = job.which;
  const std::size_t MR = ker.mr, NR = ker.nr;
  // The first block of the depth applies beta; the later ones accumulate.
  const T beta_k = p0 == 0 ? job.beta : one<T>();
  // Whole rows of whole tiles of C by rows go to the kernel's row variant in one call: the same
  // tiles computed alike, without a call and a region test per tile.
  const bool rows_whole = ker.row != nullptr && which == region::full && job.csc == 1;
  for (std::size_t j0 = c0; j0 < c1; j0 += ker.nc) {
    std::size_t jb = j0, je = min_size(c1, j0 + ker.nc);
    if (which == region::upper && i0 + r0 > jb) jb = j0 + min_size(i0 + r0 - j0, je - j0) / NR * NR;
    if (which == region::lower) je = min_size(je, i0 + r1);
    if (jb >= je) continue;
    const std::size_t nc = je - jb;
    if (B.tri == stored::full) {
      pack<T>(nc, kc, B.p + (std::ptrdiff_t(p0) * B.rs + std::ptrdiff_t(jb) * B.cs) * w, B.cs, B.rs, B.conj,
              NR, Bp, ker.pack_b);
    } else {
      pack_triangle<T>(nc, kc, B, jb, p0, false, NR, Bp, ker.pack_b);
    }
    R *const c_block = job.C + (std::ptrdiff_t(i0) * job.rsc + std::ptrdiff_t(jb) * job.csc) * w;
    const std::size_t rows = (r1 - r0 + MR - 1) / MR, first = stagger && rows > 0 ? c0 / NR * 37 % rows : 0;
    for (std::size_t q = 0; q < rows; ++q) {
      const std::size_t ir = r0 + (first + q < rows ? first + q : first + q - rows) * MR;
      const R *a = Ap + ir * kc * w;
      const std::size_t m = min_size(MR, mc - ir);
      std::size_t jr = 0;
      if (rows_whole && m == MR && nc >= NR) {
        jr = nc / NR * NR;
        ker.row(kc, nc / NR, &job.alpha, a, Bp, &beta_k, c_block + std::ptrdiff_t(ir) * job.rsc * w, job.rsc);
      }
      for (; jr < nc; jr += NR) {
        const std::size_t n = min_size(NR, nc - jr);
        const R *b = Bp + jr * kc * w;
        region_tile<T>(which, i0 + ir, m, jb + jr, n, NR, beta_k,
                       c_block + (std::ptrdiff_t(ir) * job.rsc + std::ptrdiff_t(jr) * job.csc) * w, job.rsc,
                       job.csc, [&](R *c, std::ptrdiff_t rs, std::ptrdiff_t cs, T bt) {
                         ker.fn(kc, &job.alpha, a, b, &bt, c, rs, cs, m, n);
                       });
      }
    }
  }
}

// Rows [a0, a1) of the A block of the step (i0, p0) into Ap, as micro-panels.
template <class T>
void step_pack_a(const gemm_job<T> &job, std::size_t i0, std::size_t p0, std::size_t kc, std::size_t a0,
                 std::size_t a1, real_t<T> *Ap) {
  constexpr std::ptrdiff_t w = width<T>;
  const operand<T> &A = job.A;
  const ukernel<T> &ker = job.ker;
  if (A.tri == stored::full) {
    pack<T>(a1 - a0, kc, A.p + (std::ptrdiff_t(i0 + a0) * A.rs + std::ptrdiff_t(p0) * A.cs) * w, A.rs, A.cs,
            A.conj, ker.mr, Ap + a0 * kc * w, ker.pack_a);
  } else {
    pack_triangle<T>(a1 - a0, kc, A, i0 + a0, p0, true, ker.mr, Ap + a0 * kc * w, ker.pack_a);
  }
}

// The five loops on one thread. An mc x kc block of op(A) is packed per (i0, p0) and stays in
// L3; a kc x nc block of op(B) is packed per (i0, p0, j0) and stays in L2. In the macro-kernel
// one MR x kc micro-panel of A stays in L1 while the micro-panels of the B block stream past it
// (the micro-kernels prefetch them). Packing A once for the whole width keeps the larger
// operand's copy to one pass when mc covers M, as it does up to a few thousand rows.
template <class T>
void gemm_alone(const gemm_job<T> &job) {
  const ukernel<T> &ker = job.ker;
  real_t<T> *const Ap = job.blocks.a(), *const Bp = job.blocks.b();
  for (std::size_t i0 = 0; i0 < job.M; i0 += ker.mc) {
    const std::size_t mc = min_size(ker.mc, job.M - i0);
    for (std::size_t p0 = 0; p0 < job.K; p0 += ker.kc) {
      const std::size_t kc = min_size(ker.kc, job.K - p0);
      step_pack_a<T>(job, i0, p0, kc, 0, mc, Ap);
      step_tiles<T>(job, i0, mc, p0, kc, Ap, Bp, 0, mc, 0, job.N);
    }
  }
}

// Member `me` of a team: claims pieces of the call's sequence until none is left (see
// team_progress); member 0, the calling thread, then waits until all of them are done.
template <class T>
void gemm_member(const gemm_job<T> &job, int me) {
  const ukernel<T> &ker = job.ker;
  team_progress &pr = *job.progress;
  const std::size_t M = job.M, N = job.N, K = job.K, MR = ker.mr, NR = ker.nr;
  const std::size_t members = std::size_t(job.members);
  real_t<T> *const Bp = job.blocks.b(me);
  const std::size_t col_tiles = (N + NR - 1) / NR, depth_steps = (K + ker.kc - 1) / ker.kc;
  // A piece's B block fits the kc x nc block; the smallest pieces still give each micro-panel
  // of A a few tiles to pass over while it is in L1. A step with at least two whole pieces per
  // member hands out whole pieces only: every piece reads the whole A block of its slab again and
  // sweeps C from top to bottom beside its neighbours, and with the staggered sweeps below a
  // dgemm 4096 on 4 threads ran 4-7% faster than with pieces shrinking to 2 tiles, and the
  // stagger alone 0-2%. On 8 threads (a step of 171 tiles, pieces of at least 10) the larger
  // pieces measured 0-3% slower, so fewer columns keep the shrinking pieces.
  const std::size_t max_tiles = ker.nc / NR > 1 ? ker.nc / NR : 1;
  const std::size_t min_tiles = col_tiles >= 2 * members * max_tiles ? max_tiles
                                : max_tiles / 8 > 1                  ? max_tiles / 8
                                                                     : 1;
  const auto shape_of = [&](std::size_t i0) {
    step_shape sh{};
    sh.i0 = i0;
    sh.mc = min_size(ker.mc, M - i0);
    sh.row_tiles = (sh.mc + MR - 1) / MR;
    sh.a_group = (sh.row_tiles + 4 * members - 1) / (4 * members);
    sh.a_groups = (sh.row_tiles + sh.a_group - 1) / sh.a_group;
    sh.slabs = slabs_for(sh.row_tiles, col_tiles, job.members);
    sh.size = sh.a_groups + sh.slabs * col_tiles;
    return sh;
  };
  // Every block row but perhaps the last has the same shape.
  const std::size_t full_rows = M / ker.mc, total_steps = (M + ker.mc - 1) / ker.mc * depth_steps;
  const step_shape full = shape_of(0), last = M % ker.mc != 0 ? shape_of(full_rows * ker.mc) : full;
  const std::size_t full_span = full_rows * depth_steps * full.size;
  const std::size_t total = full_span + (M % ker.mc != 0 ? depth_steps * last.size : 0);
  // Waits until done() holds; done() reads what the members publish before bumping `changed`.
  const auto wait_for = [&](const auto &done) {
    for (;;) {
      const std::uint32_t seen = pr.changed.load();
      if (done()) return;
      pr.changed.wait_change(seen);
    }
  };
  std::size_t at = pr.next.n.load(std::memory_order_relaxed);
  for (;;) {
    // Claim: the piece starting at `at`.
    if (at >= total) break;
    const bool in_full = at < full_span;
    const step_shape &sh = in_full ? full : last;
    const std::size_t from = in_full ? at : at - full_span;
    const std::size_t step_in = from / sh.size, local = from % sh.size;
    const std::size_t step = (in_full ? 0 : full_rows * depth_steps) + step_in;
    std::size_t take = 1;
    if (local >= sh.a_groups) {
      const std::size_t tile = local - sh.a_groups, pos = tile % col_tiles;
      const std::size_t share = (sh.size - local + 2 * members - 1) / (2 * members);
      take = share < min_tiles ? min_tiles : share > max_tiles ? max_tiles : share;
      take = min_size(take, col_tiles - pos);
    }
    if (!pr.next.n.compare_exchange_weak(at, at + take, std::memory_order_relaxed)) continue;
    const std::size_t i0 = sh.i0 + (in_full ? step_in / depth_steps * ker.mc : 0);
    const std::size_t p0 = step_in % depth_steps * ker.kc, kc = min_size(ker.kc, K - p0);
    real_t<T> *const Ap = job.blocks.a(int(step % 2));
    step_slot &slot = pr.slot[step % 4];
    if (local < sh.a_groups) {
      wait_for([&] { return pr.steps_done.load(std::memory_order_acquire) + 1 >= step; });
      step_pack_a<T>(job, i0, p0, kc, local * sh.a_group * MR, min_size(sh.mc, (local + 1) * sh.a_group * MR),
                     Ap);
      if (slot.a_packed.n.fetch_add(1, std::memory_order_acq_rel) + 1 == sh.a_groups) pr.changed.bump();
    } else {
      const std::size_t tile = local - sh.a_groups, sl = tile / col_tiles, pos = tile % col_tiles;
      const std::size_t tiles = sh.size - sh.a_groups, blocks = min_size(kTileBlocks, tiles);
      // The blocks of tiles [tile, tile + take) (block b: [tiles * b / blocks, tiles * (b + 1) / blocks)).
      const std::size_t b0 = ((tile + 1) * blocks - 1) / tiles, b1 = ((tile + take) * blocks - 1) / tiles + 1;
      const bool same_rows = p0 != 0;  // step - 1 is the previous depth block of these rows
      const step_slot &before = pr.slot[(step + 3) % 4];
      wait_for([&] {
        const std::size_t d = pr.steps_done.load(std::memory_order_acquire);
        if (d >= step)
          return d == step ? slot.a_packed.n.load(std::memory_order_acquire) == sh.a_groups : true;
        if (d + 1 != step || !same_rows || slot.a_packed.n.load(std::memory_order_acquire) != sh.a_groups)
          return false;
        for (std::size_t b = b0; b < b1; ++b) {
          if (before.tiles_done[b].load(std::memory_order_acquire) !=
              tiles * (b + 1) / blocks - tiles * b / blocks)
            return false;
        }
        return true;
      });
      // The pieces next to each other in the sequence start at about the same time on
      // different members: each sweeps its rows from its own row tile (staggered by its first
      // column), so that two members do not work on the touching tiles of the same rows at
      // once (the kernels ask for the rows of the tile to the right, and a C whose rows do not
      // start on a cache line has a line across every tile boundary).
      // An upper region has more tiles in its later columns: they are handed out first, so
      // that the last, smallest pieces are the ones with the least work per column.
      std::size_t t0 = pos, t1 = pos + take;
      if (job.which == region::upper) t0 = col_tiles - (pos + take), t1 = col_tiles - pos;
      step_tiles<T>(job, i0, sh.mc, p0, kc, Ap, Bp, sh.row_tiles * sl / sh.slabs * MR,
                    min_size(sh.mc, sh.row_tiles * (sl + 1) / sh.slabs * MR), t0 * NR, min_size(N, t1 * NR),
                    true);
      bool block_done = false;
      for (std::size_t b = b0; b < b1; ++b) {
        const std::size_t lo = tiles * b / blocks, hi = tiles * (b + 1) / blocks;
        const std::size_t mine = min_size(hi, tile + take) - (lo > tile ? lo : tile);
        if (slot.tiles_done[b].fetch_add(mine, std::memory_order_acq_rel) + mine == hi - lo)
          block_done = true;
      }
      if (block_done) pr.changed.bump();
    }
    if (slot.done.n.fetch_add(take, std::memory_order_acq_rel) + take == sh.size) {
      // The last piece of the step: its slot is free for step + 4, and the next steps may go on
      // once the step before is counted done (its last piece may still be on the way there).
      wait_for([&] { return pr.steps_done.load(std::memory_order_acquire) == step; });
      slot.a_packed.n.store(0, std::memory_order_relaxed);
      slot.done.n.store(0, std::memory_order_relaxed);
      for (auto &t : slot.tiles_done) t.store(0, std::memory_order_relaxed);
      pr.steps_done.store(step + 1, std::memory_order_release);
      pr.changed.bump();
    }
    at = pr.next.n.load(std::memory_order_relaxed);
  }
  if (me == 0) wait_for([&] { return pr.steps_done.load(std::memory_order_acquire) == total_steps; });
}

// The packed path: on a team when the budget and the size call for one, else on this thread.
template <class T>
void packed(const ukernel<T> &ker, std::size_t M, std::size_t N, std::size_t K, T alpha, const operand<T> &A,
            const operand<T> &B, T beta, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc, region which) {
  const std::size_t kc = min_size(ker.kc, K);
  // The work in real multiply-adds (a complex one is four; a triangular region is half the
  // product). A single-precision one counts as much as a double one, though a vector holds
  // twice as many: a team costs per tile (waking workers, handing tiles on between depth
  // blocks), and a float tile holds twice the elements of a double one. Counted at half,
  // sgemm n = 256 got 4 of 8 threads and ran at 0.55-0.6 of OpenBLAS, with 8 at 0.8-0.86.
  const std::size_t weight = is_complex_v<T> ? 4 : 1, share = which == region::full ? 1 : 2;
  const std::size_t madds = M * N * K * weight / share, step_madds = M * N * kc * weight / share;
  if (const int want = members_for(madds, step_madds); want > 1) {
    threads::team tm(want);
    if (tm.size() > 1) {
      const ukernel<T> &kk = ker;
      const packed_blocks<T> blocks(kk, M, N, kc, tm.size(), 2);
      if (blocks.a() != nullptr) {
        team_progress progress;
        const gemm_job<T> job{kk, M,   N,   K,     alpha,  beta,      A,        B,
                              C,  rsc, csc, which, blocks, tm.size(), &progress};
        tm.run_claimed([](void *j, int me) { gemm_member<T>(*static_cast<const gemm_job<T> *>(j), me); },
                       const_cast<gemm_job<T> *>(&job));
        return;
      }
    }
  }
  const packed_blocks<T> blocks(ker, M, N, kc);
  if (blocks.a() == nullptr) {
    direct<T>(M, N, K, alpha, A, B, beta, C, rsc, csc, which);
    return;
  }
  gemm_alone<T>(gemm_job<T>{ker, M, N, K, alpha, beta, A, B, C, rsc, csc, which, blocks, 1, nullptr});
}

// The paths past the small-product kernels, on the kernels `ker` (null: those of the ISA
// `now`); with `swap` on the operands transposed(B_), transposed(A_). Out of line, so that
// run()'s frame stays small for the small products.
template <class T>
__attribute__((noinline)) void run_large(const ukernel<T> *kp, isa now, std::size_t M, std::size_t N,
                                         std::size_t K, T alpha, const operand<T> &A_, const operand<T> &B_,
                                         bool swap, T beta, real_t<T> *C, std::ptrdiff_t rsc,
                                         std::ptrdiff_t csc, region which, bool assign) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t w = width<T>;
  const operand<T> A = swap ? transposed(B_) : A_, B = swap ? transposed(A_) : B_;
  const ukernel<T> &ker = kp != nullptr ? *kp : kernels_for(now).get<T>();
  const bool any_path = !packed_path_only;
  if (assign) {
    // Every other path multiplies C by beta: give them a C of zeros to multiply.
    assign_zero<T>(M, N, C, rsc, csc, which);
    beta = one<T>();
  }
  // Small products with rows of op(B) and of C contiguous: tiles straight from the operands.
  const bool plain =
      (!is_complex_v<T> || (!A.conj && !B.conj)) && A.tri == stored::full && B.tri == stored::full;
  if (any_path && ker.direct != nullptr && plain && B.cs == 1 && csc == 1 &&
      at_most(M, N, K, unpacked_limit)) {
    for (std::size_t i0 = 0; i0 < M; i0 += ker.mr) {
      const std::size_t m = min_size(ker.mr, M - i0);
      const R *a = A.p + std::ptrdiff_t(i0) * A.rs * w;
      for (std::size_t j0 = 0; j0 < N; j0 += ker.nr) {
        const std::size_t n = min_size(ker.nr, N - j0);
        const R *b = B.p + std::ptrdiff_t(j0) * w;
        region_tile<T>(which, i0, m, j0, n, ker.nr, beta,
                       C + (std::ptrdiff_t(i0) * rsc + std::ptrdiff_t(j0)) * w, rsc, 1,
                       [&](R *c, std::ptrdiff_t rs, std::ptrdiff_t, T bt) {
                         ker.direct(K, &alpha, a, A.rs, A.cs, b, B.rs, &bt, c, rs, m, n);
                       });
      }
    }
    return;
  }

  packed<T>(ker, M, N, K, alpha, A, B, beta, C, rsc, csc, which);
}

// run() past its quick returns, with C's rows contiguous or neither of its strides 1; with
// Swap on the operands transposed(B), transposed(A).
template <class T, bool Swap>
__attribute__((always_inline)) inline void run_rows(const ukernel<T> *ker, isa now, small_fn<T> small,
                                                    std::size_t M, std::size_t N, std::size_t K, T alpha,
                                                    const operand<T> &A, const operand<T> &B, T beta,
                                                    real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc,
                                                    region which, bool beta_zero_assigns) {
  const bool assign = beta_zero_assigns && beta == zero<T>();
  if (!packed_path_only &&
      small_product<T, Swap>(small, M, N, K, alpha, A, B, beta, C, rsc, csc, which, assign))
    return;
  run_large<T>(ker, now, M, N, K, alpha, A, B, Swap, beta, C, rsc, csc, which, assign);
}

// The engine on operand descriptions, on the kernels `ker` (null: those of the ISA `now`) and
// the small-product kernels `small` of the same ISA (null: none); beta_zero_assigns: the
// standard interfaces' rule for beta = 0 (gemm_beta_zero_assigns). Inline in its callers, so
// that a small product passes through one stack frame on its way to the tile.
template <class T>
__attribute__((always_inline)) inline void run(const ukernel<T> *ker, isa now, small_fn<T> small,
                                               std::size_t M, std::size_t N, std::size_t K, T alpha,
                                               const operand<T> &A, const operand<T> &B, T beta, real_t<T> *C,
                                               std::ptrdiff_t rsc, std::ptrdiff_t csc, region which,
                                               bool beta_zero_assigns = false) {
  if (M == 0 || N == 0) return;
  if (alpha == zero<T>() || K == 0) {
    if (beta != one<T>()) scale<T>(M, N, beta, C, rsc, csc, which);
    return;
  }
  // The kernels store rows of C with vector stores: a C laid out by columns is handled as
  // C^T = op(B)^T op(A)^T, which is the same product with the roles of A and B exchanged.
  if (csc != 1 && rsc == 1) {
    run_rows<T, true>(ker, now, small, N, M, K, alpha, A, B, beta, C, csc, rsc, transposed(which),
                      beta_zero_assigns);
    return;
  }
  run_rows<T, false>(ker, now, small, M, N, K, alpha, A, B, beta, C, rsc, csc, which, beta_zero_assigns);
}

// The depth range [lo, hi) in which the micro-panel of indices [idx, idx + r) of a triangular
// operand has nonzero elements (by_rows: indices are rows, the A side).
struct depth_range {
  std::size_t lo, hi;
};
template <class T>
depth_range nonzero_depth(const operand<T> &t, bool by_rows, std::size_t idx, std::size_t r) {
  const bool low_stored = by_rows == (t.tri == stored::lower);
  return low_stored ? depth_range{0, idx + r} : depth_range{idx, std::size_t(-1)};
}

}  // namespace

namespace {

// One in-place triangular product on a team (or alone).
template <class T>
struct triangular_job {
  const ukernel<T> &ker;
  bool left;
  std::size_t M, N, kc;
  T alpha;
  const operand<T> &t;
  real_t<T> *B;
  std::ptrdiff_t ldb;
  const packed_blocks<T> &blocks;
  int members;
  threads::team *tm;

  void sync() const {
    if (tm != nullptr) tm->sync();
  }
};

// The loops of the in-place product, run by member `me`. Each step packs the A side (the
// triangle, left, or rows of B, right) into the shared block, then every member works on its
// own columns of B. Left, a column of the result depends on that column of B alone, and the
// member that owns it both packs it (op(B) side) and overwrites it, in the single-threaded
// order; right, the step reads B only through the block packed before the members met.
template <class T>
void triangular_member(const triangular_job<T> &job, int me) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t w = width<T>;
  const ukernel<T> &ker = job.ker;
  const operand<T> &t = job.t;
  const bool left = job.left;
  const std::size_t M = job.M, N = job.N, kc = job.kc, MR = ker.mr, NR = ker.nr;
  const std::size_t K = left ? M : N;
  R *const B = job.B;
  const std::ptrdiff_t ldb = job.ldb;
  R *const Ap = job.blocks.a();
  R *const Bp = job.blocks.b(me);
  const std::size_t col_tiles = (N + NR - 1) / NR;
  // Row i of the result (left) needs the rows of B on the triangle's side of i: with the
  // nonzero part above the diagonal (upper) the blocks run forwards, so each block of rows is
  // packed before any later block writes it; otherwise backwards. Columns (right) the same way
  // with upper and lower exchanged.
  const bool backwards = left == (t.tri == stored::lower);
  const std::size_t n_i = (M + ker.mc - 1) / ker.mc, n_p = (K + kc - 1) / kc;
  for (std::size_t bi = 0; bi < n_i; ++bi) {
    const std::size_t i0 = (backwards ? n_i - 1 - bi : bi) * ker.mc;
    const std::size_t mc = min_size(ker.mc, M - i0), row_tiles = (mc + MR - 1) / MR;
    const std::size_t pa = row_tiles * std::size_t(me) / std::size_t(job.members),
                      pb = row_tiles * std::size_t(me + 1) / std::size_t(job.members);
    const std::size_t a0 = pa * MR, a1 = min_size(mc, pb * MR);
    for (std::size_t bp = 0; bp < n_p; ++bp) {
      const std::size_t p0 = (backwards ? n_p - 1 - bp : bp) * kc;
      const std::size_t kcur = min_size(kc, K - p0);
      if (left) {
        const depth_range all = nonzero_depth(t, true, i0, mc);
        if (all.lo >= p0 + kcur || all.hi <= p0) continue;
        if (a0 < a1)
          pack_triangle<T>(a1 - a0, kcur, t, i0 + a0, p0, true, MR, Ap + a0 * kcur * w, ker.pack_a);
      } else if (a0 < a1) {
        pack<T>(a1 - a0, kcur, B + (std::ptrdiff_t(i0 + a0) * ldb + std::ptrdiff_t(p0)) * w, ldb, 1, false,
                MR, Ap + a0 * kcur * w, ker.pack_a);
      }
      job.sync();
      // Left, every column does the same work; right, a column's work is its depth inside
      // the triangle's nonzero part within this step.
      tile_share mine{0, row_tiles, 0, col_tiles};
      if (job.members > 1) {
        mine = weighted_share(row_tiles, col_tiles, job.members, me, [&](std::size_t c) -> std::size_t {
          if (left) return 1;
          const std::size_t j = c * NR, n = min_size(NR, N - j);
          const depth_range nz = nonzero_depth(t, false, j, n);
          const std::size_t lo = nz.lo > p0 ? nz.lo : p0, hi = min_size(nz.hi, p0 + kcur);
          return hi > lo ? hi - lo : 0;
        });
      }
      const std::size_t c0 = mine.c0 * NR, c1 = min_size(N, mine.c1 * NR);
      for (std::size_t j0 = c0; j0 < c1; j0 += ker.nc) {
        const std::size_t nc = min_size(ker.nc, c1 - j0);
        if (left) {
          pack<T>(nc, kcur, B + (std::ptrdiff_t(p0) * ldb + std::ptrdiff_t(j0)) * w, 1, ldb, false, NR, Bp);
        } else {
          const depth_range all = nonzero_depth(t, false, j0, nc);
          if (all.lo >= p0 + kcur || all.hi <= p0) continue;
          pack_triangle<T>(nc, kcur, t, j0, p0, false, NR, Bp, ker.pack_b);
        }
        for (std::size_t ir = 0; ir < mc; ir += MR) {
          const std::size_t m = min_size(MR, mc - ir);
          for (std::size_t jr = 0; jr < nc; jr += NR) {
            const std::size_t n = min_size(NR, nc - jr);
            const std::size_t idx = left ? i0 + ir : j0 + jr;
            const depth_range nz = nonzero_depth(t, left, idx, left ? m : n);
            const std::size_t lo = nz.lo > p0 ? nz.lo : p0, hi = min_size(nz.hi, p0 + kcur);
            if (lo >= hi) continue;
            const R *a = Ap + (ir * kcur + (lo - p0) * MR) * w;
            const R *b = Bp + (jr * kcur + (lo - p0) * NR) * w;
            R *c = B + (std::ptrdiff_t(i0 + ir) * ldb + std::ptrdiff_t(j0 + jr)) * w;
            if (idx < p0 || idx >= p0 + kcur) {
              const T one_v = one<T>();
              ker.fn(hi - lo, &job.alpha, a, b, &one_v, c, ldb, 1, m, n);
              continue;
            }
            // The block holding the tile's diagonal writes it first: the product goes into a
            // scratch tile and over the old values (already packed), which are not scaled.
            alignas(64) R tile[max_tile_reals];
            for (auto &v : tile) v = R(0);
            const T zero_v = zero<T>();
            ker.fn(hi - lo, &job.alpha, a, b, &zero_v, tile, std::ptrdiff_t(NR), 1, m, n);
            for (std::size_t x = 0; x < m; ++x)
              for (std::size_t y = 0; y < n * w; ++y)
                c[std::ptrdiff_t(x) * ldb * w + std::ptrdiff_t(y)] = tile[x * NR * w + y];
          }
        }
      }
      job.sync();
    }
  }
}

}  // namespace

scoped_beta_zero_assigns::scoped_beta_zero_assigns() noexcept : saved_(beta_zero_assigns_here) {
  beta_zero_assigns_here = true;
}
scoped_beta_zero_assigns::~scoped_beta_zero_assigns() { beta_zero_assigns_here = saved_; }
bool scoped_beta_zero_assigns::active() noexcept { return beta_zero_assigns_here; }

scoped_packed_path::scoped_packed_path() noexcept : saved_(packed_path_only) { packed_path_only = true; }
scoped_packed_path::~scoped_packed_path() { packed_path_only = saved_; }

template <class T>
bool triangular_product_with(const ukernel<T> &ker, bool left, std::size_t M, std::size_t N, T alpha,
                             const operand<T> &t, real_t<T> *B, std::ptrdiff_t ldb) {
  const std::size_t K = left ? M : N;
  // Every micro-tile's rows (left) or columns must lie in one depth block, so that the block
  // holding its diagonal is the one that overwrites it: kc is a multiple of MR or NR.
  const std::size_t step = left ? ker.mr : ker.nr;
  const std::size_t kc = ker.kc >= step ? ker.kc / step * step : step;
  if (const int want = members_for(M * N * K / 2, M * N * K / 2); want > 1) {
    threads::team tm(want);
    if (tm.size() > 1) {
      const packed_blocks<T> blocks(ker, M, N, min_size(kc, K), tm.size());
      if (blocks.a() != nullptr) {
        const triangular_job<T> job{ker, left, M, N, kc, alpha, t, B, ldb, blocks, tm.size(), &tm};
        tm.run([](void *j, int me) { triangular_member<T>(*static_cast<const triangular_job<T> *>(j), me); },
               const_cast<triangular_job<T> *>(&job));
        return true;
      }
    }
  }
  const packed_blocks<T> blocks(ker, M, N, min_size(kc, K));
  if (blocks.a() == nullptr) return false;
  triangular_member<T>(triangular_job<T>{ker, left, M, N, kc, alpha, t, B, ldb, blocks, 1, nullptr}, 0);
  return true;
}

template <class T>
void gemm_with(const ukernel<T> &ker, std::size_t M, std::size_t N, std::size_t K, T alpha,
               const real_t<T> *A, std::ptrdiff_t rsa, std::ptrdiff_t csa, bool conja, const real_t<T> *B,
               std::ptrdiff_t rsb, std::ptrdiff_t csb, bool conjb, T beta, real_t<T> *C, std::ptrdiff_t rsc,
               std::ptrdiff_t csc) {
  run<T>(&ker, isa::portable, small_kernel_of<T>(ker), M, N, K, alpha, operand<T>{A, rsa, csa, conja},
         operand<T>{B, rsb, csb, conjb}, beta, C, rsc, csc, region::full);
}

template <class T>
void gemm_with(const ukernel<T> &ker, std::size_t M, std::size_t N, std::size_t K, T alpha, operand<T> A,
               operand<T> B, T beta, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc, region which) {
  run<T>(&ker, isa::portable, small_kernel_of<T>(ker), M, N, K, alpha, A, B, beta, C, rsc, csc, which,
         beta_zero_assigns_here);
}

template <class T>
void gemm(std::size_t M, std::size_t N, std::size_t K, T alpha, const operand<T> &A, const operand<T> &B,
          T beta, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc, region which) {
  const isa now = active_isa();
  run<T>(nullptr, now, small_kernels_for(now).get<T>(), M, N, K, alpha, A, B, beta, C, rsc, csc, which,
         beta_zero_assigns_here);
}

template <class T>
void gemm_beta_zero_assigns(std::size_t M, std::size_t N, std::size_t K, T alpha, const operand<T> &A,
                            const operand<T> &B, T beta, real_t<T> *C, std::ptrdiff_t rsc,
                            std::ptrdiff_t csc) {
  const isa now = active_isa();
  run<T>(nullptr, now, small_kernels_for(now).get<T>(), M, N, K, alpha, A, B, beta, C, rsc, csc, region::full,
         true);
}

template <class T>
bool triangular_product(bool left, std::size_t M, std::size_t N, T alpha, operand<T> t, real_t<T> *B,
                        std::ptrdiff_t ldb) {
  return triangular_product_with<T>(kernels_for(active_isa()).get<T>(), left, M, N, alpha, t, B, ldb);
}

#define TARN_GEMM_INSTANTIATE(T)                                                                             \
  template void gemm_with<T>(const ukernel<T> &, std::size_t, std::size_t, std::size_t, T,                   \
                             const real_t<T> *, std::ptrdiff_t, std::ptrdiff_t, bool, const real_t<T> *,     \
                             std::ptrdiff_t, std::ptrdiff_t, bool, T, real_t<T> *, std::ptrdiff_t,           \
                             std::ptrdiff_t);                                                                \
  template void gemm_with<T>(const ukernel<T> &, std::size_t, std::size_t, std::size_t, T, operand<T>,       \
                             operand<T>, T, real_t<T> *, std::ptrdiff_t, std::ptrdiff_t, region);            \
  template void gemm<T>(std::size_t, std::size_t, std::size_t, T, const operand<T> &, const operand<T> &, T, \
                        real_t<T> *, std::ptrdiff_t, std::ptrdiff_t, region);                                \
  template void gemm_beta_zero_assigns<T>(std::size_t, std::size_t, std::size_t, T, const operand<T> &,      \
                                          const operand<T> &, T, real_t<T> *, std::ptrdiff_t,                \
                                          std::ptrdiff_t);                                                   \
  template bool triangular_product_with<T>(const ukernel<T> &, bool, std::size_t, std::size_t, T,            \
                                           const operand<T> &, real_t<T> *, std::ptrdiff_t);                 \
  template bool triangular_product<T>(bool, std::size_t, std::size_t, T, operand<T>, real_t<T> *,            \
                                      std::ptrdiff_t);
TARN_GEMM_INSTANTIATE(float)
TARN_GEMM_INSTANTIATE(double)
TARN_GEMM_INSTANTIATE(cfloat)
TARN_GEMM_INSTANTIATE(cdouble)
#undef TARN_GEMM_INSTANTIATE

}  // namespace tarn::gemm
