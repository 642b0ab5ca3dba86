;; Imports one QIF file with GnuCash's own QIF importer (its Scheme modules, as the import
;; assistant calls them, without a window) into an empty book, and prints every account that is not
;; an income, expense or equity category, one line each:
;;   NAME <TAB> BALANCE <TAB> SPLITS
;; NAME is the account's full name, BALANCE its balance with two decimals, SPLITS its number of
;; splits. The assistant's choices are its defaults: the accounts and categories it guesses, dates
;; read in the format it finds (month first where both fit), currency USD, no duplicates matched
;; against an existing book (the book is empty).
;;
;; Usage: guile gnucash-import.scm FILE.qif   (with the GnuCash libraries on LD_LIBRARY_PATH)
(use-modules (system foreign))
;; The engine registers its objects (books get a commodity table) before anything else runs, as
;; the program does at its start.
((pointer->procedure void (dynamic-func "gnc_engine_init" (dynamic-link "libgnc-engine"))
                     (list int '*))
 0 %null-pointer)
(use-modules (gnucash engine) (gnucash app-utils) (gnucash qif-import) (ice-9 format))

(define (fail . parts)
  (apply format (current-error-port) parts)
  (newline (current-error-port))
  (exit 1))

(define path (cadr (command-line)))
(define book (gnc-get-current-book))
(define commodities (gnc-commodity-table-get-table book))
(gnc-commodity-table-add-default-data commodities book)
(define currency
  (gnc-commodity-get-printname (gnc-commodity-table-lookup commodities "CURRENCY" "USD")))

(define qif-file (make-qif-file))
(define files (list qif-file))
(let ((read (qif-file:read-file qif-file path (make-ticker-map) #f)))
  (if (not (null? read)) (fail "gnucash-import: reading ~a: ~s" path read)))
(let ((parsed (qif-file:parse-fields qif-file #f)))
  (cond ((null? parsed) #t)
        ((and (pair? parsed) (eq? (car parsed) #t))
         ;; Only warnings: an ambiguous date format; the assistant offers the formats found,
         ;; month first among them.
         (let ((formats (qif-file:parse-fields-results (cdr parsed) 'date)))
           (if formats
               (qif-file:reparse-dates qif-file
                                       (if (memq 'm-d-y formats) 'm-d-y (car formats))))))
        (else (fail "gnucash-import: parsing ~a: ~s" path parsed))))
(if (not (eq? #t (qif-file:check-from-acct qif-file)))
    (qif-import:fix-from-acct qif-file (qif-file:path-to-accountname qif-file)))

(define maps (qif-import:load-map-prefs))
(define gnc-acct-info (list-ref maps 0))
(define acct-map (list-ref maps 1))
(define cat-map (list-ref maps 2))
(define memo-map (list-ref maps 3))
(define security-hash (list-ref maps 4))
(qif-dialog:make-account-display files acct-map gnc-acct-info)
(qif-dialog:make-category-display files cat-map gnc-acct-info)
(qif-dialog:make-memo-display files memo-map gnc-acct-info)
(define root
  (qif-import:qif-to-gnc files acct-map cat-map memo-map security-hash currency #\n #f))
(if (symbol? root) (fail "gnucash-import: converting ~a: ~a" path root))

;; The bindings give amounts as exact Scheme numbers.
(define (cents amount)
  (let* ((hundredths (round (* 100 amount)))
         (magnitude (abs hundredths)))
    (format #f "~a~a.~2,'0d" (if (< hundredths 0) "-" "") (quotient magnitude 100)
            (remainder magnitude 100))))

(for-each
 (lambda (account)
   (if (not (memv (xaccAccountGetType account)
                  (list ACCT-TYPE-INCOME ACCT-TYPE-EXPENSE ACCT-TYPE-EQUITY)))
       (format #t "~a\t~a\t~a\n"
               (gnc-account-get-full-name account)
               (cents (xaccAccountGetBalance account))
               (length (xaccAccountGetSplitList account)))))
 (gnc-account-get-descendants-sorted root))
