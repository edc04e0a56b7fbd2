; A start-up file's kind of forms.
(defun C:HELLO (/ a) (setq a '(1 2.5 "x\n" (3 . 4))) (princ a) (princ))
(setq s "quote \" and \\ and \101") ;| block comment |; (list 'a nil T)
LINE 0,0 @10<45 ^C
DLG SET 1002 0.5
!s
