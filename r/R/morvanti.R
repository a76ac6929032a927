# The user's side of the package: the inputs checked and turned into a data
# file as the programs read it, the report run by the shared library, its
# tables parsed.

# An option out of its range stops with the message of the command line.
# Whole-number ranges are shown as whole numbers, the others with six
# decimals, as the command line shows them.
check_option <- function(value, option, low, high, whole = TRUE) {
  low_text <- if (whole) format(low, scientific = FALSE) else sprintf("%f", low)
  high_text <- if (whole) format(high, scientific = FALSE) else sprintf("%f", high)
  shown <- if (length(value) == 1 && !is.na(value)) as.character(value) else deparse(value)
  bad <- length(value) != 1 || !(is.numeric(value) || is.logical(value)) || is.na(value) || !is.finite(value) ||
    value < low || value > high || (whole && value != round(value))
  if (bad) stop(option, ": Value ", shown, " not in range ", low_text, " to ", high_text, call. = FALSE)
  if (whole) as.integer(value) else as.double(value)
}

report_options <- function(mismatches, min_loci, error_rate, threads, extra) {
  known <- c("permutations", "seed", "simulations", "parents_sampled", "outside_parents", "selfing", "sibs",
             "simulated_error")
  unknown <- setdiff(names(extra), known)
  if (length(extra) > 0 && (is.null(names(extra)) || any(names(extra) == ""))) {
    stop("every option given in ... must be named", call. = FALSE)
  }
  if (length(unknown) > 0) stop("unknown option: ", paste(unknown, collapse = ", "), call. = FALSE)
  given <- function(name, default) if (is.null(extra[[name]])) default else extra[[name]]
  seed <- given("seed", 1)
  # The seed is a 64-bit signed whole number on the command line.
  if (length(seed) != 1 || !is.numeric(seed) || is.na(seed) || !is.finite(seed) || seed != round(seed) ||
      seed >= 2^63) {
    stop("Could not convert: --seed = ", paste(format(seed), collapse = " "), call. = FALSE)
  }
  check_option(seed, "--seed", 0, .Machine$double.xmax, whole = FALSE)
  simulated_error <- given("simulated_error", NULL)
  list(
    mismatches = check_option(mismatches, "--mismatches", 0, 5),
    min_loci = if (is.null(min_loci)) NA_integer_ else check_option(min_loci, "--min-loci", 1, 50),
    threads = if (is.null(threads)) NA_integer_ else check_option(threads, "--threads", 1, 256),
    error_rate = check_option(error_rate, "--error-rate", 0, 0.2, whole = FALSE),
    permutations = check_option(given("permutations", 20), "--permutations", 0, 100000),
    seed = as.double(seed),
    simulations = check_option(given("simulations", 10000), "--simulations", 0, 10000000),
    parents_sampled = check_option(given("parents_sampled", 0.8), "--parents-sampled", 0, 1, whole = FALSE),
    outside_parents = check_option(given("outside_parents", 0), "--outside-parents", 0, 1, whole = FALSE),
    selfing = check_option(given("selfing", 0), "--selfing", 0, 1, whole = FALSE),
    sibs = check_option(given("sibs", 0.2), "--sibs", 0, 1, whole = FALSE),
    simulated_error = if (is.null(simulated_error)) NA_real_ else
      check_option(simulated_error, "--simulated-error", 0, 0.2, whole = FALSE)
  )
}

# A cell of the data file: no comma and no line end may stand in it.
file_cells <- function(values, what) {
  if (is.factor(values)) values <- as.character(values)
  if (is.numeric(values)) {
    given <- !is.na(values)
    if (any(!is.finite(values[given]) | values[given] != round(values[given]) | abs(values[given]) > .Machine$integer.max)) {
      stop(what, " holds a value that is not a whole number", call. = FALSE)
    }
    cells <- character(length(values))
    cells[given] <- sprintf("%.0f", values[given])
    return(cells)
  }
  if (is.logical(values) && all(is.na(values))) return(character(length(values)))
  if (!is.character(values)) stop(what, " is neither numbers nor text", call. = FALSE)
  values[is.na(values)] <- ""
  if (any(grepl("[,\r\n]", values))) stop(what, " holds a comma or a line end, which a data file cannot", call. = FALSE)
  values
}

# The data file of a data frame laid out as one: the clone number, the name,
# then two columns per locus, named by the first column of each pair (a
# trailing ".1" left out).
data_file_lines <- function(frame) {
  if (!is.data.frame(frame)) stop("x must be a data file path, a data frame or a genind object", call. = FALSE)
  if (ncol(frame) < 2 || ncol(frame) %% 2 != 0) {
    stop("the data frame must hold the clone number, the name and two columns per locus", call. = FALSE)
  }
  if (nrow(frame) == 0) stop("the data frame holds no clone", call. = FALSE)
  loci <- (ncol(frame) - 2) / 2
  if (loci > 50) stop("the data frame holds ", loci, " loci; at most 50 can be read", call. = FALSE)
  names <- file_cells(frame[[2]], "the name column")
  if (any(names == "")) stop("clone ", which(names == "")[1], " of the data frame has no name", call. = FALSE)
  locus_names <- if (loci > 0) sub("\\.1$", "", names(frame)[seq(3, ncol(frame), by = 2)]) else character(0)
  if (any(is.na(locus_names) | locus_names == "" | grepl("[,\r\n]", locus_names))) {
    stop("every locus needs a name without a comma or a line end", call. = FALSE)
  }
  cells <- lapply(seq_along(frame), function(i) {
    if (i == 2) names else file_cells(frame[[i]], paste0("column ", i, " of the data frame"))
  })
  header <- paste(c("Nr", "Name", rbind(locus_names, "")), collapse = ",")
  c(header, do.call(paste, c(cells, sep = ",")))
}

# A diploid genind as the data frame of its data file: allele names are
# taken as the allele sizes, the smaller size first.
genind_frame <- function(x) {
  if (!requireNamespace("adegenet", quietly = TRUE)) stop("a genind object needs the adegenet package", call. = FALSE)
  ploidy <- x@ploidy
  if (any(ploidy != 2)) stop("only diploid genind objects can be read", call. = FALSE)
  if (!identical(x@type, "codom")) stop("only codominant genind objects can be read", call. = FALSE)
  counts <- x@tab
  loci <- levels(x@loc.fac)
  frame <- data.frame(number = seq_len(nrow(counts)), name = rownames(counts), stringsAsFactors = FALSE)
  for (locus in loci) {
    columns <- which(x@loc.fac == locus)
    sizes <- suppressWarnings(as.integer(x@all.names[[locus]]))
    if (any(is.na(sizes)) || any(!grepl("^ *-?[0-9]+ *$", x@all.names[[locus]]))) {
      stop("the allele names of locus ", locus, " are not all whole numbers (allele sizes)", call. = FALSE)
    }
    # Sizes ascending: the first allele is the first size held, the second
    # the size at which two copies are reached.
    order <- order(sizes)
    held <- counts[, columns[order], drop = FALSE]
    held[is.na(held)] <- 0
    total <- rowSums(held)
    odd <- total != 0 & total != 2
    if (any(odd)) stop("individual ", rownames(counts)[which(odd)[1]], " does not have two alleles at locus ", locus, call. = FALSE)
    reached <- held
    for (j in seq_len(ncol(held))[-1]) reached[, j] <- reached[, j - 1] + held[, j]
    typed <- total == 2
    first <- second <- rep(NA_integer_, nrow(counts))
    first[typed] <- sizes[order][max.col(reached >= 1, ties.method = "first")][typed]
    second[typed] <- sizes[order][max.col(reached >= 2, ties.method = "first")][typed]
    frame[[paste0(locus, ".1")]] <- first
    frame[[paste0(locus, ".2")]] <- second
  }
  frame
}

# A data file for a data frame or genind, or the path as given.
data_source <- function(x) {
  if (is.character(x) && length(x) == 1 && !is.na(x)) return(list(path = x, label = x, temporary = FALSE))
  if (inherits(x, "genind")) x <- genind_frame(x)
  lines <- data_file_lines(x)
  path <- tempfile("morvanti", fileext = ".csv")
  writeLines(lines, path, useBytes = TRUE)
  list(path = path, label = "the data frame", temporary = TRUE)
}

pedigree_source <- function(pedigree) {
  if (is.null(pedigree)) return(list(path = "", temporary = FALSE))
  if (is.character(pedigree) && length(pedigree) == 1 && !is.na(pedigree)) {
    return(list(path = pedigree, temporary = FALSE))
  }
  if (!is.data.frame(pedigree)) stop("pedigree must be a file path or a data frame", call. = FALSE)
  cells <- vapply(pedigree, function(column) any(grepl("[\t\r\n]", as.character(column))), logical(1))
  if (any(cells)) stop("the pedigree holds a tab or a line end in a cell", call. = FALSE)
  path <- tempfile("pedigree", fileext = ".tsv")
  write.table(pedigree, path, sep = "\t", quote = FALSE, row.names = FALSE, na = "")
  list(path = path, temporary = TRUE)
}

# An error of the library as the user's error, without the internal call.
without_call <- function(expression) {
  tryCatch(expression, error = function(condition) stop(conditionMessage(condition), call. = FALSE))
}

morvanti_report <- function(x, mismatches = 1, min_loci = NULL, error_rate = 0.01, pedigree = NULL,
                            threads = NULL, ...) {
  options <- report_options(mismatches, min_loci, error_rate, threads, list(...))
  source <- data_source(x)
  if (source$temporary) on.exit(unlink(source$path), add = TRUE)
  claims <- pedigree_source(pedigree)
  if (claims$temporary) on.exit(unlink(claims$path), add = TRUE)
  run <- without_call(.report_tables(source$path, source$label, options, claims$path))
  for (message in run$warnings) warning(message, call. = FALSE)
  tables <- lapply(run$tables, parse_table)
  names(tables) <- names(run$tables)
  summary <- strsplit(run$summary, "\n", fixed = TRUE)[[1]]
  summary <- summary[!startsWith(summary, "Tables written to")]
  figures <- run[c("clones", "loci", "mismatches", "min_loci", "synonym_groups", "pairs", "duos",
                   "duos_likelier_sibs", "duos_likelier_same", "trios")]
  structure(tables, summary = summary, clones = figures$clones, loci = figures$loci,
            mismatches = figures$mismatches, min_loci = figures$min_loci,
            synonym_groups = figures$synonym_groups, list_counts = figures[c("pairs", "duos", "trios")],
            duos_likelier_sibs = figures$duos_likelier_sibs, duos_likelier_same = figures$duos_likelier_same)
}

morvanti_read <- function(path) {
  if (!is.character(path) || length(path) != 1 || is.na(path)) stop("path must be one file path", call. = FALSE)
  read <- without_call(.read_data(path, path))
  for (message in read$warnings) warning(message, call. = FALSE)
  frame <- data.frame(number = read$number, name = read$name, stringsAsFactors = FALSE)
  for (k in seq_along(read$loci)) {
    frame[[paste0(read$loci[[k]], ".1")]] <- read$alleles[, 2 * k - 1]
    frame[[paste0(read$loci[[k]], ".2")]] <- read$alleles[, 2 * k]
  }
  frame
}
