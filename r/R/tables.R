# The tables come as the text of the program's table writers and are parsed
# here. A column's type follows from its name: names, lists of loci and
# classes are character, the flags logical, positions and counts integer,
# the rest numeric; a column the rules do not know takes the type its cells
# show, so that new columns of the tables come through as they are.

text_columns <- c("check", "detail", "advice", "notes", "verdict", "direction", "list", "kind",
                  "relationship", "failing_genotypes")
text_suffixes <- c("name", "_names", "_causes", "_value", "_relationship", "confidence", "_duo")
flag_columns <- c("synonyms_in_morvanti", "fdr_bound", "in_parents_file", "reciprocal", "reversed",
                  "better_found")
whole_columns <- c("line", "group", "size", "locus", "alleles", "allele_copies", "copies", "listed",
                   "repeat_step", "replaced_parent")
whole_suffixes <- c("_position", "_number", "_loci", "_group", "number", "position")

# Name columns never hold a missing value (a clone without a name is an
# empty cell), so a clone named "NA" keeps its name.
is_name_column <- function(name) {
  endsWith(name, "name") || endsWith(name, "_names") || endsWith(name, "_value")
}

column_type <- function(name) {
  if (name %in% text_columns || any(endsWith(name, text_suffixes))) return("character")
  if (name %in% flag_columns) return("logical")
  if (name %in% whole_columns || any(endsWith(name, whole_suffixes))) return("integer")
  if (name %in% c("frequency", "upper_limit", "folded_frequency", "missing_share", "level", "lod", "ratio",
                  "expected", "fdr", "expected_unrelated", "expected_parent_pairs", "critical_delta") ||
      startsWith(name, "lod") || startsWith(name, "ratio_") || startsWith(name, "expected") ||
      startsWith(name, "pi_") || startsWith(name, "non_exclusion") || startsWith(name, "permutation_") ||
      endsWith(name, "_lod") || endsWith(name, "_delta") || endsWith(name, "_share") ||
      endsWith(name, "_least") || endsWith(name, "_unrelated") || endsWith(name, "_sibs")) {
    return("numeric")
  }
  NA_character_
}

is_number_text <- function(cells) {
  grepl("^(-?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?|-?Inf)$", cells)
}

# The type of a column the rules do not know, from its cells.
cell_type <- function(cells) {
  given <- cells[!is.na(cells)]
  if (length(given) == 0) return("numeric")
  if (all(given %in% c("TRUE", "FALSE"))) return("logical")
  if (all(grepl("^-?[0-9]{1,9}$", given))) return("integer")
  if (all(is_number_text(given))) return("numeric")
  "character"
}

convert_column <- function(cells, name) {
  type <- column_type(name)
  if (is.na(type)) type <- cell_type(cells)
  switch(type,
         character = {
           if (is_name_column(name)) cells[is.na(cells)] <- "NA"
           cells
         },
         logical = as.logical(cells),
         integer = {
           given <- cells[!is.na(cells)]
           if (all(grepl("^-?[0-9]{1,9}$", given))) as.integer(cells) else as.numeric(cells)
         },
         as.numeric(cells))
}

# One table's text as a data frame of typed columns.
parse_table <- function(text) {
  header <- strsplit(sub("\n.*", "", text), "\t", fixed = TRUE)[[1]]
  cells <- read.delim(text = text, header = TRUE, sep = "\t", quote = "", comment.char = "",
                      na.strings = "NA", colClasses = "character", check.names = FALSE,
                      strip.white = FALSE, blank.lines.skip = TRUE)
  names(cells) <- header
  columns <- lapply(seq_along(header), function(i) convert_column(cells[[i]], header[[i]]))
  names(columns) <- header
  list2DF(columns, nrow = nrow(cells))
}
