#!/usr/bin/perl
# Reads the QIF file that pellucor-convert makes of the samples with Finance::QIF, a QIF reader
# of its own, and checks that every account, transaction, amount, category and split of the CSV
# exports arrived. The expectations come straight from the CSV files, not from our readers.
#
# Usage: finance_qif_reads_samples.pl PELLUCOR_CONVERT SAMPLES_DIR
use strict;
use warnings;

use File::Temp qw(tempdir);
use Finance::QIF;
use Test::More;
use Text::ParseWords qw(parse_line);

my ($converter, $samples) = @ARGV;
die "usage: $0 PELLUCOR_CONVERT SAMPLES_DIR\n" unless defined $samples;

my %register_files = (
    'Household Checking' => 'household-checking.csv',
    'Gold Card'          => 'gold-card.csv',
    'Wallet'             => 'wallet.csv',
);
my %qif_types = (
    '*Checking' => 'Bank', '*Savings' => 'Bank', '*Charge' => 'CCard', '*Cash' => 'Cash',
    '*IRA/Keogh/401K' => 'Invst', 'Noncash' => 'Oth A',
);

# The lines of a CSV export after its two header lines.
sub csv_lines {
    my ($path) = @_;
    open(my $fh, '<:raw', $path) or die "cannot read $path: $!";
    local $/ = "\r\n";
    my @lines = map { chomp; $_ } <$fh>;
    splice(@lines, 0, 2);
    return @lines;
}

sub fields { return parse_line(',', 0, $_[0]); }

sub money {
    my ($text) = @_;
    $text =~ s/,//g;
    return sprintf('%.2f', $text || 0);
}

sub full_date {
    my ($month, $day, $year) = split m{/}, $_[0];
    return "$month/$day/" . ($year < 80 ? 2000 + $year : $year < 100 ? 1900 + $year : $year);
}

# The transactions of a register file, as QIF records.
sub expected_transactions {
    my ($path) = @_;
    my @entries;
    for my $line (csv_lines($path)) {
        next if $line eq '';
        my @values = fields($line);
        if ($line =~ /,\z/) {
            my ($num, $date, $payee, $status, $out, $in) = @values;
            push @entries, { num => $num, date => $date, payee => $payee, status => $status,
                             payment => $out ne '', amount => $out ne '' ? -money($out) : money($in),
                             memo => '', categories => [] };
        } elsif ($line =~ /\A,/) {
            push @{ $entries[-1]{categories} }, [ $values[1], $values[2] ];
        } else {
            $entries[-1]{memo} = $values[0];
        }
    }
    my @records;
    for my $entry (@entries) {
        my $amount = sprintf('%.2f', $entry->{amount});
        my %record = (date => full_date($entry->{date}), total => $amount,
                      transaction => $amount, payee => $entry->{payee});
        $record{status} = 'X' if $entry->{status} ne '';
        $record{number} = $entry->{num} if $entry->{num} ne '';
        $record{memo} = $entry->{memo} if $entry->{memo} ne '';
        my @categories = @{ $entry->{categories} };
        if (@categories == 1) {
            $record{category} = $categories[0][1];
        } elsif (@categories > 1) {
            $record{splits} = [ map {
                { category => $_->[1],
                  amount => sprintf('%.2f', $entry->{payment} ? -money($_->[0]) : money($_->[0])) }
            } @categories ];
        }
        push @records, \%record;
    }
    return @records;
}

# The accounts of the list, in order, as QIF account records.
my @accounts;
for my $line (csv_lines("$samples/accounts.csv")) {
    next if $line eq '';
    my @values = fields($line);
    my %account = (name => $values[0], type => $qif_types{ $values[2] });
    my $limit = money($values[10]);
    $limit =~ s/^-//;
    $account{limit} = $limit if $values[2] eq '*Charge' && $limit != 0;
    push @accounts, \%account;
}
cmp_ok(scalar @accounts, '==', 6, 'the samples list six accounts');

my $dir = tempdir(CLEANUP => 1);
my $qif = "$dir/samples.qif";
my @register_args = map { ('-r', $_, "$samples/$register_files{$_}") } sort keys %register_files;
is(system($converter, @register_args, '-o', $qif, "$samples/accounts.csv"), 0,
   'pellucor-convert converts the samples');

my $reader = Finance::QIF->new(file => $qif, record_separator => "\r\n");
my @records;
while (my $record = $reader->next) {
    push @records, $record;
}

# The list of accounts comes first, then one section per account: its header, its transactions.
my @list = splice(@records, 0, scalar @accounts);
for my $i (0 .. $#accounts) {
    my %got = %{ $list[$i] };
    is(delete $got{header}, 'Account', "list entry $i is an account");
    is_deeply(\%got, $accounts[$i], "list entry of $accounts[$i]{name}");
}
for my $account (@accounts) {
    my $header = shift @records;
    my %got = %{ $header // {} };
    is(delete $got{header}, 'Account', "the section of $account->{name} opens with its account");
    is_deeply(\%got, $account, "section header of $account->{name}");
    my @expected = exists $register_files{ $account->{name} }
        ? expected_transactions("$samples/$register_files{ $account->{name} }") : ();
    my @got;
    while (@records && $records[0]{header} ne 'Account') {
        my %transaction = %{ shift @records };
        is(delete $transaction{header}, "Type:$account->{type}", 'transaction under its type');
        push @got, \%transaction;
    }
    is_deeply(\@got, \@expected, "transactions of $account->{name}");
}
is(scalar @records, 0, 'nothing follows the last section');

done_testing();
