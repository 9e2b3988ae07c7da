// level3_testing.hpp: fixtures for the tests of the level-3 routines of the standard interfaces:
// the three ways in (CBLAS column-major, CBLAS row-major, Fortran), our routines or the
// reference's by name, matrices stored in either layout with padded leading dimensions
// and guards, the comparison that also demands bit-identical elements where a routine must not
// write, and the reference's own report of a bad call, taken from a child process (the
// reference ends the process on one).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "standard_testing.hpp"

namespace stdtest {

enum class iface { cblas_col, cblas_row, fortran };
inline constexpr iface all_ifaces[] = {iface::cblas_col, iface::cblas_row, iface::fortran};
inline const char *iface_name(iface f) {
  return f == iface::cblas_col ? "cblas col" : f == iface::cblas_row ? "cblas row" : "fortran";
}
inline bool row_major(iface f) { return f == iface::cblas_row; }
inline int layout_of(iface f) { return row_major(f) ? CblasRowMajor : CblasColMajor; }

// The precision letter of a routine name.
template <class P>
char letter() {
  if constexpr (P::complex) {
    return sizeof(typename P::real) == 4 ? 'c' : 'z';
  } else {
    return sizeof(typename P::real) == 4 ? 's' : 'd';
  }
}
// "cblas_" + p + op, or p + op + "_" for the Fortran interface.
template <class P>
std::string routine_name(iface f, const std::string &op) {
  return f == iface::fortran ? std::string(1, letter<P>()) + op + "_"
                             : "cblas_" + std::string(1, letter<P>()) + op;
}

// Ours (mine) or the reference's.
template <class Fn>
Fn lookup(bool mine, const std::string &name) {
  return mine ? ours<Fn>(name) : theirs<Fn>(name);
}

// Options as the Fortran characters, and as the CBLAS values they stand for (99 for a
// character that stands for none: a bad option).
inline int cblas_side(char c) { return c == 'L' ? CblasLeft : c == 'R' ? CblasRight : 99; }
inline int cblas_uplo(char c) { return c == 'U' ? CblasUpper : c == 'L' ? CblasLower : 99; }
inline int cblas_trans(char c) {
  return c == 'N' ? CblasNoTrans : c == 'T' ? CblasTrans : c == 'C' ? CblasConjTrans : 99;
}
inline int cblas_diag(char c) { return c == 'N' ? CblasNonUnit : c == 'U' ? CblasUnit : 99; }

// A scalar as (re, im); real routines use re only. Passed by value (CBLAS, real), or by pointer.
template <class P>
struct scalar_pair {
  typename P::real v[2];
};

// An r x c matrix stored by columns (or by rows, for a row-major call) with a padded leading
// dimension; the padding holds random values that must come back unchanged, the guards of
// `guarded` sit around the whole.
template <class P>
struct dense {
  using R = typename P::real;
  blas_int rows, cols, ld;
  bool by_rows;
  guarded<R> buf;
  dense(blas_int r, blas_int c, bool row, blas_int pad)
      : rows(r),
        cols(c),
        ld(std::max<blas_int>(1, row ? c : r) + pad),
        by_rows(row),
        buf(std::size_t(ld) * std::size_t(std::max<blas_int>(0, row ? r : c)) * P::w) {
    buf.fill_random();
  }
  blas_int lines() const { return by_rows ? rows : cols; }
  blas_int length() const { return by_rows ? cols : rows; }
  R *data() { return buf.data(); }
  // The first real of element (i, j).
  std::size_t at(blas_int i, blas_int j) const {
    return (by_rows ? std::size_t(i) * std::size_t(ld) + std::size_t(j)
                    : std::size_t(i) + std::size_t(j) * std::size_t(ld)) *
           P::w;
  }
  R &re(blas_int i, blas_int j) { return buf[at(i, j)]; }
  R &im(blas_int i, blas_int j) { return buf[at(i, j) + 1]; }
  void fill_nan() {
    for (std::size_t q = 0; q < buf.size(); ++q) buf[q] = NAN;
  }
  void copy_from(const dense &o) {
    for (std::size_t q = 0; q < buf.size(); ++q) buf[q] = o.buf.data()[q];
  }
};

// ours against the reference within tol on the elements `may_change(i, j)` says the routine
// may write; every other element, and the padding, bit for bit as before the call; guards
// intact.
template <class P, class Pred>
::testing::AssertionResult matches(const dense<P> &ours_m, const dense<P> &ref_m, const dense<P> &before,
                                   typename P::real tol, Pred may_change) {
  using R = typename P::real;
  if (!ours_m.buf.guards_intact()) return ::testing::AssertionFailure() << "a guard was overwritten";
  for (blas_int line = 0; line < ours_m.lines(); ++line) {
    for (blas_int pos = 0; pos < ours_m.ld; ++pos) {
      const std::size_t q0 = (std::size_t(line) * std::size_t(ours_m.ld) + std::size_t(pos)) * P::w;
      const blas_int i = ours_m.by_rows ? line : pos, j = ours_m.by_rows ? pos : line;
      const bool inside = pos < ours_m.length();
      for (int part = 0; part < P::w; ++part) {
        const R x = ours_m.buf.data()[q0 + part], y = ref_m.buf.data()[q0 + part],
                b = before.buf.data()[q0 + part];
        if (!inside || !may_change(i, j)) {
          if (!same_bits(x, b))
            return ::testing::AssertionFailure() << (inside ? "element" : "padding") << " (" << i << ", " << j
                                                 << ") part " << part << " changed: " << b << " -> " << x;
        } else if (std::isnan(x) != std::isnan(y) || (!std::isnan(x) && std::fabs(x - y) > tol)) {
          return ::testing::AssertionFailure() << "element (" << i << ", " << j << ") part " << part << ": "
                                               << x << " vs the reference's " << y << " (tol " << tol << ")";
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The parameter number the reference reports for a bad call, as it prints it (CBLAS: after its
// row-major mapping of exchanged arguments), and the routine it names; number -1 if the call
// returned without a report. The call runs in a child process: the reference ends the process
// after its report.
struct reference_report {
  long long number;
  std::string routine;
};
inline reference_report reference_verdict(const std::function<void()> &call) {
  int fds[2];
  if (pipe(fds) != 0) return {-2, "pipe"};
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], 2);
    dup2(fds[1], 1);
    close(fds[0]);
    call();
    std::fprintf(stderr, "returned\n");
    std::fflush(stderr);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char chunk[256];
  for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;) out.append(chunk, std::size_t(got));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // CBLAS: "Parameter 4 to routine cblas_dsymm was incorrect"; Fortran: " ** On entry to DSYMM
  // parameter number  3 had an illegal value".
  const auto word_after = [&](std::size_t at) {
    while (at < out.size() && out[at] == ' ') ++at;
    std::size_t end = at;
    while (end < out.size() && (std::isalnum(static_cast<unsigned char>(out[end])) || out[end] == '_')) ++end;
    return std::pair<std::string, std::size_t>(out.substr(at, end - at), end);
  };
  if (std::size_t p = out.find("Parameter "); p != std::string::npos) {
    const auto number = word_after(p + 10);
    const std::size_t r = out.find("to routine ", number.second);
    if (r != std::string::npos) return {std::atoll(number.first.c_str()), word_after(r + 11).first};
  }
  if (std::size_t p = out.find("On entry to "); p != std::string::npos) {
    const auto name = word_after(p + 12);
    const std::size_t q = out.find("parameter number", name.second);
    if (q != std::string::npos) return {std::atoll(word_after(q + 16).first.c_str()), name.first};
  }
  return {-1, out};
}

// Our report of a bad call as the caller counts it: cblas_xerbla (ours or the program's) gets
// the routine's own numbering with RowMajorStrg set for row-major calls and maps the positions
// of arguments that the row-major call exchanged (M and N of symm/hemm, of trmm/trsm).
inline long long caller_position(const report &r, const std::string &op) {
  long long p = r.info;
  if (!r.row_major) return p;
  const auto swap = [&](long long a, long long b) { return p == a ? b : p == b ? a : p; };
  if (op == "symm" || op == "hemm") return swap(4, 5);
  if (op == "trmm" || op == "trsm") return swap(6, 7);
  return p;
}

// The routine name a report carries: "cblas_dsymm", or the Fortran "DSYMM".
inline std::string upper_case(std::string s) {
  for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A bad call of routine `name` (operation op) through f, made by call(mine) on ours or the
// reference's: ours reports it once, through that interface, naming the routine, with `number`
// as the caller counts it, and writes nothing of its output `out`; the reference, run in a
// child process, reports the same number.
template <class R>
void expect_reported_as_reference(const std::string &what, iface f, const std::string &name,
                                  const std::string &op, long long number, const std::vector<R> &out,
                                  const std::function<void(bool mine)> &call) {
  const std::vector<R> before = out;
  clear_reports();
  call(true);
  ASSERT_EQ(reports().size(), 1u) << what << " " << name;
  const report &r = reports()[0];
  EXPECT_EQ(r.cblas, f != iface::fortran) << what;
  EXPECT_EQ(r.routine, f == iface::fortran ? upper_case(name.substr(0, name.size() - 1)) : name) << what;
  EXPECT_EQ(caller_position(r, op), number) << what << " " << name;
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(same_bits(out[i], before[i])) << what;
  const reference_report ref = reference_verdict([&] { call(false); });
  EXPECT_EQ(ref.number, number) << what << " " << name << ": the reference says " << ref.routine;
}

}  // namespace stdtest

namespace stdtest {

// alpha and beta of the random comparisons: 1, 0 and a general value (complex: with an
// imaginary part).
template <class P>
scalar_pair<P> alpha_of(int kind) {
  using R = typename P::real;
  const scalar_pair<P> v[3] = {{{1, 0}}, {{0, 0}}, {{R(-0.75), P::complex ? R(0.25) : R(0)}}};
  return v[kind % 3];
}
template <class P>
scalar_pair<P> beta_of(int kind) {
  using R = typename P::real;
  const scalar_pair<P> v[3] = {{{1, 0}}, {{0, 0}}, {{R(0.5), P::complex ? R(-0.5) : R(0)}}};
  return v[kind % 3];
}
template <class P>
bool is_zero(const scalar_pair<P> &s) {
  return s.v[0] == 0 && s.v[1] == 0;
}
template <class P>
bool is_one(const scalar_pair<P> &s) {
  return s.v[0] == 1 && s.v[1] == 0;
}

// Shapes of the random comparisons: mostly small, then one of a few dozen, then one dimension
// past the engine's depth and row blocks (more than 256) with the other small.
inline void random_shape(int rep, blas_int &m, blas_int &n) {
  if (rep < 5) {
    m = uniform_int(0, 20);
    n = uniform_int(0, 20);
  } else if (rep == 5) {
    m = uniform_int(60, 90);
    n = uniform_int(30, 70);
  } else if (rep == 6) {
    m = uniform_int(257, 300);
    n = uniform_int(1, 8);
  } else {
    m = uniform_int(1, 8);
    n = uniform_int(257, 300);
  }
}
inline constexpr int shape_reps = 8;
inline blas_int pad() { return uniform_int(0, 3); }
// Fortran options come in either case, half the time in lower case.
inline char fortran_case(iface f, char c) {
  return f == iface::fortran && uniform_int(0, 1) ? char(std::tolower(static_cast<unsigned char>(c))) : c;
}

}  // namespace stdtest
