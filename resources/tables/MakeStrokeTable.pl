#!/usr/bin/perl
# Makes the stroke-count sort table from Unicode's Unihan data: every character with a total
# stroke count (kTotalStrokes, the first value where there are several) maps to its count in two
# digits followed by its code point in five hexadecimal digits, so that sorting the keys orders
# characters by strokes, then by code point. The file is UTF-16LE with a byte-order mark and CR LF
# line ends, in the in-program lookup form ("h1"), and is written whole or not at all. It says
# nothing when it succeeds (the build names the step); a failure names the file on standard error.
#   MakeStrokeTable.pl <Unihan_IRGSources.txt or .txt.bz2> <output>
use utf8;
use strict;
use warnings;
use Encode qw(encode);
use IO::Uncompress::Bunzip2 qw($Bunzip2Error);

my ($source, $output) = @ARGV;
die "usage: $0 <Unihan source> <output>\n" unless defined $output;

my $in;
if ($source =~ /\.bz2$/) {
    $in = IO::Uncompress::Bunzip2->new($source) or die "$source: $Bunzip2Error\n";
} else {
    open($in, '<', $source) or die "$source: $!\n";
}

my %strokes;
while (my $line = <$in>) {
    next unless $line =~ /^U\+([0-9A-F]{4,6})\tkTotalStrokes\t(\d+)/;
    $strokes{hex $1} = $2;
}
close($in);
die "$source: no kTotalStrokes entries\n" unless %strokes;
die "$source: a stroke count above 99 does not fit the key\n" if grep { $_ > 99 } values %strokes;

my $text = "\x{FEFF}#タイトル：総画数（画数、コードポイントの順）\r\n#logic=\"h1\"\r\n";
for my $cp (sort { $a <=> $b } keys %strokes) {
    $text .= sprintf("%s\t%02d%05X\r\n", chr($cp), $strokes{$cp}, $cp);
}

my $temporary = "$output.part";
open(my $out, '>:raw', $temporary) or die "$temporary: $!\n";
print $out encode('UTF-16LE', $text) or die "$temporary: $!\n";
close($out) or die "$temporary: $!\n";
rename($temporary, $output) or die "$output: $!\n";
