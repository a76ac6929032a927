\name{morvanti_report}
\alias{morvanti_report}
\title{The tables of the report program for a collection of clones}
\description{
Runs the analyses of the \command{morvanti-report} program on a data file, a
data frame laid out like one, or a diploid \code{genind} object, with the
same C++ library, and returns its tables as data frames.
}
\usage{
morvanti_report(x, mismatches = 1, min_loci = NULL, error_rate = 0.01,
                pedigree = NULL, threads = NULL, ...)
}
\arguments{
  \item{x}{the path of a comma-separated data file; or a data frame with the
    clone number, the clone name and two allele columns per locus (locus
    names are the names of the first column of each pair, a trailing
    \code{".1"} left out, as \code{\link{morvanti_read}} gives them); or a
    diploid codominant \code{genind} object of \pkg{adegenet} whose allele
    names are the allele sizes (\code{"117"}, or \code{"01"} read as 1).
    The clones of a \code{genind} are numbered 1, 2, ... and named by
    \code{indNames}; the smaller size of each genotype is written first.}
  \item{mismatches}{loci allowed to fail in the near tests, 0 to 5
    (\code{-k}).}
  \item{min_loci}{fewest loci compared for a pair, duo or trio to be listed,
    1 to 50; \code{NULL} for half the loci, rounded up (\code{-m}).}
  \item{error_rate}{chance that a genotype is typed wrongly, in the scores,
    0 to 0.2 (\code{-e}).}
  \item{pedigree}{recorded pedigrees to check: the path of a table with the
    columns \code{offspring}, \code{parent1} and \code{parent2}, or a data
    frame with them (\code{-p}); \code{NULL} for none.}
  \item{threads}{threads of the searches, 1 to 256; \code{NULL} for the CPUs
    the process may use (\code{-j}).}
  \item{...}{the other options of the program, by name: \code{permutations}
    (default 20, 0 to 100000), \code{seed} (1), \code{simulations} (10000, 0
    to 10000000), \code{parents_sampled} (0.8), \code{outside_parents} (0),
    \code{selfing} (0), \code{sibs} (0.2), all shares from 0 to 1, and
    \code{simulated_error} (0 to 0.2; default the error rate).}
}
\details{
Every figure is computed by the program's own code, and every table is
parsed from the text its table writer makes, so the numbers are those of the
\file{.tsv} files of the command line. A column's type follows from its
name: clone and locus names, lists of loci, causes, classes, verdicts and
notes are character; the flags (\code{synonyms_in_morvanti},
\code{in_parents_file}, \code{reciprocal}, \code{fdr_bound}, \code{reversed},
\code{better_found}) logical; positions, numbers, counts and groups integer;
the rest double. \code{NA} marks a missing value as in the tables (a missing
name is an empty text, so a clone named \code{"NA"} keeps its name);
\code{Inf} stays infinite.

An option out of its range, a file that cannot be read, or data beyond the
program's limits stop with the program's message; what the reader reports
about data it could read becomes a warning. The searches run on other
threads; an interrupt (Ctrl-C) stops them before their next block of work,
and every thread of the call has ended when it returns.
}
\value{
A named list of data frames, one per table of the program: \code{loci},
\code{alleles}, \code{pairs}, \code{groups}, \code{duos}, \code{trios},
\code{checks}, \code{chance}, \code{assignments}, \code{simulation} and
\code{claims} (see the program's documentation for the columns). Its
attributes hold the summary figures: \code{summary} (the lines of the
program's summary), \code{clones}, \code{loci}, \code{mismatches},
\code{min_loci}, \code{synonym_groups}, \code{list_counts} (for
\code{pairs}, \code{duos} and \code{trios}: \code{listed}, \code{exact},
\code{expected_exact}, \code{expected_near}, \code{tested}),
\code{duos_likelier_sibs} and \code{duos_likelier_same}.
}
\seealso{\code{\link{morvanti_read}}}
\examples{
path <- system.file("extdata", "accessions.csv", package = "morvanti")
report <- morvanti_report(path, simulations = 1000, threads = 2)
report$trios[, c("offspring_name", "parent1_name", "parent2_name", "lod")]
attr(report, "summary")
}
