#!/usr/bin/perl
# Makes the reference manual's list of messages from the string tables and the advice file, so
# that the list holds every message the program can show, each with the words it shows.
#
#   MakeReference.pl [--check] [--code <folder>]... [--ui <folder>]... <reference.html> <advice.tsv> <output.html> <strings.tsv>...
#
# The reference's line "<!-- MESSAGES -->" becomes a table: the number, the text as the box shows
# it (placeholders kept) and the advice. A caption is a one-line entry without a sentence end and
# without a placeholder; every other entry is a message and needs an advice line. An entry that
# looks like a caption but has an advice line is listed as a message.
# Missing advice, advice for an id the tables do not have, or a reference without its one marker
# line: the problems go to standard error; with --check the script then writes nothing and exits 1.
# With --code, the C++ sources below each folder are read too: a box (CMessageAlert, ShowMessageBox)
# given a message text written in the code is a problem, since the list cannot show it; a caption or
# a placeholder value in the code is not.
# With --ui, the dialog layouts (*.ui) below each folder are read too: a dialog that asks a question
# of its own (a text with "？") is listed at the line "<!-- QUESTIONS -->" with its title, the
# question and the advice whose id is the layout's name ("ConfirmationDlg TAB advice"). A question
# without advice, advice for a layout that asks nothing, or a reference without that one marker
# line are problems as above.
use strict;
use warnings;
use utf8;
use File::Find;

binmode(STDERR, ':encoding(UTF-8)');


my ($check, @codeFolders, @uiFolders) = ('');
while (@ARGV && $ARGV[0] =~ /^--/) {
    my $option = shift @ARGV;
    if ($option eq '--check') { $check = $option; }
    elsif ($option eq '--code' && @ARGV) { push @codeFolders, shift @ARGV; }
    elsif ($option eq '--ui' && @ARGV) { push @uiFolders, shift @ARGV; }
    else { @ARGV = (); }
}
die "usage: MakeReference.pl [--check] [--code <folder>]... [--ui <folder>]... <reference.html> <advice.tsv> <output.html> <strings.tsv>...\n" if @ARGV < 4;
my ($reference, $advicePath, $output, @tables) = @ARGV;

sub ReadLines {
    my ($path) = @_;
    open(my $in, '<:encoding(UTF-8)', $path) or die "MakeReference.pl: cannot read $path: $!\n";
    my @lines = <$in>;
    close $in;
    s/\r?\n\z// for @lines;
    return @lines;
}

# "id TAB text" lines; "#" comments and blank lines are skipped. An id is a number, or with
# $named also a dialog layout's name.
sub ReadEntries {
    my ($path, $into, $where, $named) = @_;
    my $n = 0;
    my $id = $named ? qr/\d+|[A-Za-z]\w*/ : qr/\d+/;
    for my $line (ReadLines($path)) {
        ++$n;
        next if $line =~ /^#/ || $line =~ /^\s*$/;
        if ($line !~ /^($id)\t(.*)$/) {
            push @{$where->{bad}}, "$path:$n: not \"id TAB text\": $line";
            next;
        }
        $into->{$1} //= $2;
    }
}

sub Unescape {
    my ($text) = @_;
    $text =~ s/\\(r\\n|n|t|\\)/$1 eq 't' ? "\t" : $1 eq '\\' ? '\\' : "\n"/ge;
    return $text;
}

sub Html {
    my ($text) = @_;
    $text =~ s/&/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    $text =~ s/\n/<br>/g;
    return $text;
}

sub IsCaption {
    my ($text) = @_;
    return $text !~ /\n/ && $text !~ /[。？]/ && $text !~ /XXXX|YYYY|ZZZZ/;
}

# The boxes in the C++ sources below $folder that are given a message text of their own: "file:line"
# for each. A call runs from its name to its closing parenthesis, string literals skipped.
sub TextsInCode {
    my ($folder) = @_;
    my @found;
    my @files;
    find(sub { push @files, $File::Find::name if /\.(cpp|h)\z/ && -f $_ }, $folder);
    for my $file (sort @files) {
        my $code = join("\n", ReadLines($file));
        while ($code =~ /\b(?:CMessageAlert|ShowMessageBox)\s*\(/g) {
            my $start = $-[0];
            my ($depth, $end) = (1, pos($code));
            while ($depth > 0 && $code =~ /\G(?:"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'|([()])|[^"'()]+)/gc) {
                $depth += $1 eq '(' ? 1 : -1 if defined $1;
                $end = pos($code);
            }
            pos($code) = $end;
            my $call = substr($code, $start, $end - $start);
            while ($call =~ /"((?:[^"\\\n]|\\.)*)"/g) {
                my $text = Unescape($1 =~ s/\\r\\n|\\n/\\r\\n/gr);
                next if $text !~ /[^\x00-\x7f]/ || IsCaption($text);
                my $line = 1 + (substr($code, 0, $start) =~ tr/\n//);
                push @found, "$file:$line";
                last;
            }
        }
    }
    return @found;
}

# The questions the dialog layouts below $folder ask in texts of their own: name => [title, question].
sub QuestionsInLayouts {
    my ($folder, $into) = @_;
    my @files;
    find(sub { push @files, $File::Find::name if /\.ui\z/ && -f $_ }, $folder);
    for my $file (sort @files) {
        my $layout = join("\n", ReadLines($file));
        my ($name) = $file =~ m{([^/]+)\.ui\z};
        my ($title) = $layout =~ m{<property name="windowTitle">\s*<string>([^<]*)</string>};
        my @questions = grep { /？/ } map { XmlText($_) } $layout =~ m{<property name="text">\s*<string>([^<]*)</string>}g;
        $into->{$name} = [XmlText($title // ''), join("\n", @questions), $file] if @questions;
    }
}

sub XmlText {
    my ($text) = @_;
    my %entities = (amp => '&', lt => '<', gt => '>', quot => '"', apos => "'");
    $text =~ s/&(amp|lt|gt|quot|apos);/$entities{$1}/g;
    return $text;
}

my (%strings, %advice, %problems, %questions);
for my $folder (@codeFolders) {
    push @{$problems{bad}}, "$_: a box is given a message text in the code; give the text an id in the string tables"
        for TextsInCode($folder);
}
ReadEntries($_, \%strings, \%problems) for @tables;
ReadEntries($advicePath, \%advice, \%problems, 1);
QuestionsInLayouts($_, \%questions) for @uiFolders;
$strings{$_} = Unescape($strings{$_}) for keys %strings;

my @messages = sort { $a <=> $b } grep { exists $advice{$_} || !IsCaption($strings{$_}) } keys %strings;
for my $id (@messages) {
    push @{$problems{bad}}, "message $id has no advice line in $advicePath" if ($advice{$id} // '') =~ /^\s*$/;
}
for my $id (sort { $a <=> $b } grep { /^\d+$/ } keys %advice) {
    push @{$problems{bad}}, "$advicePath has advice for $id, which no string table has" unless exists $strings{$id};
}
for my $name (sort keys %questions) {
    my ($title, $question, $file) = @{$questions{$name}};
    push @{$problems{bad}}, "$file: the dialog's question 「$question」 has no advice line $name in $advicePath"
        if ($advice{$name} // '') =~ /^\s*$/;
}
for my $name (sort grep { !/^\d+$/ } keys %advice) {
    push @{$problems{bad}}, "$advicePath has advice for $name, which no dialog layout asks" unless exists $questions{$name};
}

my @page = ReadLines($reference);
my @marks = grep { $page[$_] =~ /^\s*<!-- MESSAGES -->\s*$/ } 0 .. $#page;
push @{$problems{bad}}, "$reference needs exactly one line <!-- MESSAGES -->, it has " . scalar(@marks) if @marks != 1;
my @questionMarks = grep { $page[$_] =~ /^\s*<!-- QUESTIONS -->\s*$/ } 0 .. $#page;
push @{$problems{bad}}, "$reference needs exactly one line <!-- QUESTIONS -->, it has " . scalar(@questionMarks)
    if @uiFolders && @questionMarks != 1;

print STDERR "MakeReference.pl: $_\n" for @{$problems{bad} // []};
if ($check) {
    exit(@{$problems{bad} // []} ? 1 : 0);
}

my @rows = ('<table class="messages">', '<tr><th>番号</th><th>メッセージ</th><th>対処</th></tr>');
for my $id (@messages) {
    my $what = $advice{$id} // '';
    push @rows, qq(<tr id="m$id"><td>$id</td><td>) . Html($strings{$id}) . "</td><td>$what</td></tr>";
}
push @rows, '</table>';
my @questionRows = ('<table class="questions">', '<tr><th>画面</th><th>質問</th><th>対処</th></tr>');
for my $name (sort keys %questions) {
    my ($title, $question) = @{$questions{$name}};
    push @questionRows, qq(<tr id="$name"><td>) . Html($title) . '</td><td>' . Html($question) . "</td><td>$advice{$name}</td></tr>";
}
push @questionRows, '</table>';
# The later marker first, so that the earlier one's line number still holds.
my @splices = sort { $b->[0] <=> $a->[0] } grep { defined $_->[0] }
    ([@marks == 1 ? $marks[0] : undef, \@rows], [@uiFolders && @questionMarks == 1 ? $questionMarks[0] : undef, \@questionRows]);
splice(@page, $_->[0], 1, @{$_->[1]}) for @splices;

my $temp = "$output.tmp$$";
open(my $out, '>:encoding(UTF-8)', $temp) or die "MakeReference.pl: cannot write $temp: $!\n";
print $out join("\n", @page), "\n";
close($out) or die "MakeReference.pl: cannot write $temp: $!\n";
rename($temp, $output) or die "MakeReference.pl: cannot rename $temp to $output: $!\n";
